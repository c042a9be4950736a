/*
 * Exports stretches of recordings as playable files by copying their H.264 chunks unchanged and
 * sending the PCM sound through SoundEncoder. run plans every span first: planSpan indexes the
 * chunks from their headers, picks each camera's start key frame and picture range, and converts
 * the span's start and end into sound byte offsets. It then opens the outputs from the first plan,
 * passes each span's chunks in file order to writeSpan, flushes the encoder, writes the trailers
 * and commits all files together. m_spanOffsetTicks is carried from span to span, so each span
 * follows the one before it on a single 90 kHz clip time line.
 */
#include "media/ClipExporter.h"

#include "media/AviExtractor.h"
#include "media/H264Decoder.h"
#include "media/Log.h"
#include "media/PendingFile.h"
#include "media/SoundEncoder.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

namespace
{

// Indexes into every two-element per-camera array below.
constexpr int kFront = 0;
constexpr int kRear = 1;
// Video times run in 90 kHz ticks: whole for every camera frame rate.
constexpr int64_t kTicksPerSecond = 90000;
// The time base of packets before they are rescaled to the stream's own base; one picture lasts
// 3000 ticks at 30 fps and 3600 at 25 fps.
constexpr AVRational kVideoBase{1, static_cast<int>(kTicksPerSecond)};

// Turns a libav error code into text for the user-facing messages.
std::string averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return text;
}

// A request without a cancel flag is never cancelled.
bool cancelled(const ClipRequest& request)
{
    return request.cancel && request.cancel->load();
}

// ---- Reading one recording ----------------------------------------------

enum class ChunkRole { Front, Rear, Sound, Text, Other };

// One entry per chunk, in file order.
struct Chunk {
    // The payload starts 8 bytes after the chunk header (4-byte id, 4-byte size).
    int64_t payload; // file offset of the payload
    uint32_t size;
    ChunkRole role;
    // Counts only non-empty front chunks. A text chunk that follows three front pictures gets 3,
    // and writeSpan times the text from that count.
    int frontBefore; // front pictures before this chunk
};

// Where every chunk of a recording lies, from the chunk headers alone.
struct ChunkTable {
    // Every chunk, including empty video chunks and the roles the clip ignores.
    std::vector<Chunk> chunks;
    // The position in each vector is the camera's picture number, so pictures[cam][n] finds the
    // chunk of picture n.
    std::vector<size_t> pictures[2]; // indexes of the non-empty video chunks
};

// What the clip does with a chunk, from the reader's one classification.
ChunkRole roleOf(const uint8_t* id)
{
    const ChunkClass chunk = classifyChunk(id);
    switch (chunk.kind) {
    case ChunkKind::Video:
        return chunk.rear ? ChunkRole::Rear : ChunkRole::Front;
    case ChunkKind::Audio:
        return ChunkRole::Sound;
    case ChunkKind::Text:
        return ChunkRole::Text;
    case ChunkKind::Other:
        break;
    }
    return ChunkRole::Other;
}

// Walks the data list up to its end or the first chunk cut off by the end
// of the file; grouped chunks ("LIST rec ") are read from inside.
void readChunkTable(CAVIExtractor& reader, ChunkTable& table)
{
    // Capping at the file size stops the walk at the real end of a truncated file.
    const int64_t end = std::min(reader.dataEnd(), reader.fileSize());
    int64_t pos = reader.dataStart();
    int front = 0;
    // At least a full 8-byte header must remain.
    while (pos + 8 <= end) {
        uint8_t id[4] = {};
        uint32_t size = 0;
        int64_t chunkEnd = 0;
        const bool whole = reader.readChunkHeader(pos, end, id, size, chunkEnd);
        // A LIST header is entered by skipping its id, size and list type (12 bytes), so its
        // children are read as ordinary chunks. This happens even when the list claims to run past
        // the end.
        if (std::memcmp(id, "LIST", 4) == 0) {
            pos += 12;
            continue;
        }
        if (!whole)
            break;
        const ChunkRole role = roleOf(id);
        // Empty video chunks get no picture number, so the numbering matches writeSpan, which also
        // skips them.
        if ((role == ChunkRole::Front || role == ChunkRole::Rear) && size > 0)
            table.pictures[role == ChunkRole::Front ? kFront : kRear].push_back(
                table.chunks.size());
        table.chunks.push_back({pos + 8, size, role, front});
        if (role == ChunkRole::Front && size > 0)
            ++front;
        // An odd-sized payload is followed by one pad byte; a 7-byte chunk moves the position to
        // chunkEnd + 1.
        pos = chunkEnd + (size & 1);
    }
}

// True when the access unit (annex B) holds an IDR slice: a copied stream
// must start on one, so this is stricter than the player's look at the
// first NAL. Cameras put their parameter sets first, so the first slice
// comes within a few bytes.
bool holdsIdrSlice(const uint8_t* p, size_t n)
{
    // Scans for 00 00 01 start codes; a 4-byte code 00 00 00 01 matches one byte later. The NAL
    // type is the low 5 bits: 5 is an IDR slice and 1 a non-IDR slice, so the first slice decides.
    // Other types, such as parameter sets or SEI, are skipped. Adding 2 here plus the loop's
    // increment passes the start code.
    for (size_t i = 0; i + 3 < n; ++i) {
        if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1)
            continue;
        const int type = p[i + 3] & 0x1F;
        if (type == 5)
            return true;
        if (type == 1)
            return false;
        i += 2;
    }
    return false;
}

// Reuses the caller's buffer and resizes it to the payload; false when the read fails.
bool readPayload(CAVIExtractor& reader, const Chunk& chunk, std::vector<uint8_t>& buffer)
{
    buffer.resize(chunk.size);
    return reader.readAt(chunk.payload, buffer.data(), chunk.size);
}

// The picture to start a camera at for a mark: the key frame at or before
// it, else (a recording that starts mid-stream) the first one after; -1
// when the camera has none.
int startPicture(CAVIExtractor& reader, const ChunkTable& table, int camera, int mark)
{
    // Callers only pass a camera with at least one picture, since the clamp needs count ≥ 1. A
    // mark past the last picture searches back from the last one, and each candidate's payload is
    // read from the file.
    const std::vector<size_t>& pictures = table.pictures[camera];
    std::vector<uint8_t> buffer;
    auto isKey = [&](int p) {
        return readPayload(reader, table.chunks[pictures[static_cast<size_t>(p)]], buffer) &&
               holdsIdrSlice(buffer.data(), buffer.size());
    };
    const int count = static_cast<int>(pictures.size());
    mark = std::clamp(mark, 0, count - 1);
    for (int p = mark; p >= 0; --p)
        if (isKey(p))
            return p;
    for (int p = mark + 1; p < count; ++p)
        if (isKey(p))
            return p;
    return -1;
}

// ---- Planning one span -----------------------------------------------------

// The recording's PCM format when the encoder can take it.
bool soundFormatOf(const CAVIExtractor& reader, SoundFormat& format)
{
    // Only plain PCM (tag 1) with 1–2 channels, 8 or 16 bits and 8000–48000 Hz is accepted;
    // anything else leaves the span without sound.
    const AviAudioFormat& f = reader.audioFormat();
    if (!reader.hasAudio() || f.formatTag != 1 || f.channels < 1 || f.channels > 2 ||
        (f.bitsPerSample != 8 && f.bitsPerSample != 16) || f.samplesPerSec < 8000 ||
        f.samplesPerSec > 48000)
        return false;
    format = {static_cast<int>(f.samplesPerSec), f.channels, f.bitsPerSample / 8};
    return true;
}

// Everything writeSpan needs for one span. The reader stays open from planning to writing, and the
// picture ranges are per camera, half-open [first, end).
struct SpanPlan {
    CAVIExtractor reader;
    ChunkTable table;
    int rate[2] = {0, 0};
    bool camera[2] = {false, false};
    int firstPicture[2] = {0, 0};
    int endPicture[2] = {0, 0}; // one past the last
    int64_t originTicks = 0;    // the span's start, in the recording's time
    int64_t endTicks = 0;
    bool sound = false;
    SoundFormat soundFormat;
    int64_t soundFromByte = 0;
    int64_t soundToByte = 0;

    // Picture 45 at 30 fps gives 45 × 90000 / 30 = 135000 ticks (1.5 s). planSpan makes both rates
    // positive before this is used.
    int64_t ticksOf(int cam, int64_t picture) const
    {
        return picture * kTicksPerSecond / rate[cam];
    }
};

bool planSpan(const ClipSpan& span, ClipCameras cameras, SpanPlan& plan, std::string& error)
{
    if (plan.reader.Open(span.path) <= 0) {
        error = span.path + " is not a readable recording";
        return false;
    }
    readChunkTable(plan.reader, plan.table);
    plan.rate[kFront] = plan.reader.GetFrameRate(kFront);
    plan.rate[kRear] = plan.reader.GetFrameRate(kRear);
    // A recording without a rear rate times its rear pictures at the front rate.
    if (plan.rate[kRear] <= 0)
        plan.rate[kRear] = plan.rate[kFront];
    if (plan.rate[kFront] <= 0 || plan.table.pictures[kFront].empty()) {
        error = span.path + " holds no front pictures";
        return false;
    }
    const bool hasRear = !plan.table.pictures[kRear].empty();
    if (cameras == ClipCameras::Rear && !hasRear) {
        error = span.path + " has no rear camera";
        return false;
    }
    plan.camera[kFront] = cameras != ClipCameras::Rear;
    plan.camera[kRear] = cameras != ClipCameras::Front && hasRear;

    // For example, 900 front pictures at 30 fps span 2 700 000 ticks (30 s).
    const int64_t lengthTicks =
        plan.ticksOf(kFront, static_cast<int64_t>(plan.table.pictures[kFront].size()));
    const int64_t fromTicks = std::max<int64_t>(span.fromMs, 0) * kTicksPerSecond / 1000;
    // A toMs past the recording is cut back to its length; 1500 ms becomes 135000 ticks.
    const int64_t toTicks = std::min(span.toMs * kTicksPerSecond / 1000, lengthTicks);
    if (toTicks <= fromTicks) {
        error = "nothing to export between " + std::to_string(span.fromMs) + " and " +
                std::to_string(span.toMs) + " ms of " + span.path;
        return false;
    }
    // At least one camera always survives the loop (a failing front camera, or a rear-only request
    // without a key frame, returns an error), so this placeholder is always replaced.
    plan.originTicks = INT64_MAX;
    for (int cam : {kFront, kRear}) {
        if (!plan.camera[cam])
            continue;
        const int64_t rate = plan.rate[cam];
        const int count = static_cast<int>(plan.table.pictures[cam].size());
        // Rounded down: 1500 ms at 25 fps gives 135000 × 25 / 90000 = 37.5, so picture 37.
        const int mark = static_cast<int>(fromTicks * rate / kTicksPerSecond);
        plan.firstPicture[cam] = startPicture(plan.reader, plan.table, cam, mark);
        // Pictures that start before the end mark.
        plan.endPicture[cam] = static_cast<int>(
            std::min<int64_t>(count, (toTicks * rate + kTicksPerSecond - 1) / kTicksPerSecond));
        // -1 means the camera has no key frame at all. A first picture at or past the end means
        // its only key frames come after the end mark.
        if (plan.firstPicture[cam] < 0 || plan.firstPicture[cam] >= plan.endPicture[cam]) {
            // Only the rear camera of a two-camera request may be dropped; in any other case the
            // span fails.
            if (cam == kRear && cameras == ClipCameras::Both) {
                plan.camera[kRear] = false; // the clip goes on without it
                continue;
            }
            error = "no key frame to start from between " + std::to_string(span.fromMs) + " and " +
                    std::to_string(span.toMs) + " ms of " + span.path;
            return false;
        }
        // The earlier of the cameras' starts becomes clip time 0, so no picture gets a negative
        // timestamp.
        plan.originTicks = std::min(plan.originTicks, plan.ticksOf(cam, plan.firstPicture[cam]));
    }
    plan.endTicks = toTicks;

    plan.sound = soundFormatOf(plan.reader, plan.soundFormat);
    if (plan.sound) {
        const int64_t block = plan.soundFormat.blockBytes();
        // Dividing before multiplying by the block keeps both ends on whole sample frames. For
        // example, 135000 ticks at 48000 Hz gives 72000 samples, which is 288000 bytes with 4-byte
        // blocks.
        plan.soundFromByte = plan.originTicks * plan.soundFormat.rate / kTicksPerSecond * block;
        plan.soundToByte = plan.endTicks * plan.soundFormat.rate / kTicksPerSecond * block;
    }
    return true;
}

// ---- Output files -------------------------------------------------------

// A camera's stream parameters from its first key frame: the picture size
// from the parser, the parameter sets from extract_extradata.
bool videoParameters(const std::vector<uint8_t>& keyFrame, AVCodecParameters* par)
{
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AV_CODEC_ID_H264;

    AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(nullptr);
    if (parser && ctx) {
        // With complete frames the parser takes the buffer as one whole picture and reads its size
        // from the SPS in a single call.
        parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        uint8_t* out = nullptr;
        int outSize = 0;
        av_parser_parse2(parser, ctx, &out, &outSize, keyFrame.data(),
                         static_cast<int>(keyFrame.size()), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        par->width = parser->width;
        par->height = parser->height;
    }
    av_parser_close(parser);
    avcodec_free_context(&ctx);

    // The extract_extradata filter puts the key frame's parameter sets into
    // AV_PKT_DATA_NEW_EXTRADATA side data. They are copied into zero-padded extradata, as libav
    // requires padding.
    const AVBitStreamFilter* filter = av_bsf_get_by_name("extract_extradata");
    AVBSFContext* bsf = nullptr;
    AVPacket* packet = av_packet_alloc();
    bool found = false;
    if (filter && packet && av_bsf_alloc(filter, &bsf) >= 0) {
        bsf->par_in->codec_id = AV_CODEC_ID_H264;
        if (av_bsf_init(bsf) >= 0 &&
            av_new_packet(packet, static_cast<int>(keyFrame.size())) >= 0) {
            std::memcpy(packet->data, keyFrame.data(), keyFrame.size());
            if (av_bsf_send_packet(bsf, packet) >= 0 && av_bsf_receive_packet(bsf, packet) >= 0) {
                size_t size = 0;
                const uint8_t* data =
                    av_packet_get_side_data(packet, AV_PKT_DATA_NEW_EXTRADATA, &size);
                if (data && size > 0) {
                    par->extradata =
                        static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
                    if (par->extradata) {
                        std::memcpy(par->extradata, data, size);
                        par->extradata_size = static_cast<int>(size);
                        found = true;
                    }
                }
            }
        }
    }
    av_packet_free(&packet);
    av_bsf_free(&bsf);
    // Success needs both the parameter sets and a positive picture size.
    return found && par->width > 0 && par->height > 0;
}

// One output file. videoStream holds each camera's stream index in ctx, or -1 when the camera is
// not in this file.
struct Output {
    explicit Output(std::string path) : file(std::move(path)) {}
    ~Output()
    {
        if (ctx) {
            avio_closep(&ctx->pb);
            avformat_free_context(ctx);
        }
    }
    PendingFile file;
    AVFormatContext* ctx = nullptr;
    int videoStream[2] = {-1, -1};
    int soundStream = -1;

    // Always returns false, so callers can return its result directly.
    bool fail(int code, std::string& error) const
    {
        error = "cannot write " + file.finalPath() + ": " + averror(code);
        return false;
    }
};

// Formats an ISO 8601 UTC time with a zero fraction for the creation_time tag; returns empty text
// when gmtime_r fails.
std::string creationTimeText(int64_t utcSec)
{
    const time_t t = static_cast<time_t>(utcSec);
    std::tm utc{};
    char text[40] = "";
    if (gmtime_r(&t, &utc))
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
    return text;
}

// Runs one export. It holds a reference to the request, so it must not outlive it.
class ClipWriter
{
public:
    explicit ClipWriter(const ClipRequest& request) : m_request(request) {}

    ClipResult run();

private:
    bool openOutputs(SpanPlan& first, std::string& error);
    bool writeSpan(SpanPlan& plan, std::string& error);
    bool writeVideo(SpanPlan& plan, int cam, const Chunk& chunk, int picture, std::string& error);
    bool writeSound(AVPacket* packet);
    void reportProgress(int64_t clipTicks);

    const ClipRequest& m_request;
    std::vector<std::unique_ptr<Output>> m_outputs;
    // Points into m_outputs; null for a camera the first span does not write.
    Output* m_videoOutput[2] = {nullptr, nullptr};
    std::unique_ptr<SoundEncoder> m_sound;
    SoundFormat m_soundFormat;
    // Filled by writeSound, whose packet sink has no error parameter.
    std::string m_soundError;
    int64_t m_spanOffsetTicks = 0; // where the current span starts in the clip
    // The clip's total length for progress, at least 1 so the percentage never divides by zero.
    int64_t m_totalTicks = 1;
    int m_lastPercent = -1;
    ClipResult m_result;
};

// Only the first plan decides which files, streams and sound the clip has.
bool ClipWriter::openOutputs(SpanPlan& first, std::string& error)
{
    const bool both = first.camera[kFront] && first.camera[kRear];
    const bool mkv = m_request.container == ClipContainer::Mkv;
    const char* format = mkv ? "matroska" : "mp4";
    auto addOutput = [&](const std::string& suffix) {
        m_outputs.push_back(
            std::make_unique<Output>(m_request.outStem + suffix + (mkv ? ".mkv" : ".mp4")));
        return m_outputs.back().get();
    };
    for (int cam : {kFront, kRear}) {
        if (!first.camera[cam])
            continue;
        // MKV, or a single camera, puts every camera into the first output (STEM). MP4 with both
        // cameras makes STEM_front and STEM_rear.
        m_videoOutput[cam] = (mkv || !both)
                                 ? (m_outputs.empty() ? addOutput("") : m_outputs[0].get())
                                 : addOutput(cam == kFront ? "_front" : "_rear");
    }
    // A clip has sound only when its first span has; later spans with sound are then not taken.
    if (first.sound) {
        m_soundFormat = first.soundFormat;
        m_sound = std::make_unique<SoundEncoder>();
        if (!m_sound->open(m_soundFormat, mkv, error))
            return false;
    }
    // The recording's start plus the whole seconds of the first span's start.
    const std::string created =
        m_request.recordingStartUtcSec > 0
            ? creationTimeText(m_request.recordingStartUtcSec + first.originTicks / kTicksPerSecond)
            : std::string();

    for (auto& out : m_outputs) {
        if (!out->file.create(error))
            return false;
        int ret = avformat_alloc_output_context2(&out->ctx, nullptr, format,
                                                 out->file.tempPath().c_str());
        if (ret < 0)
            return out->fail(ret, error);
        for (int cam : {kFront, kRear}) {
            if (m_videoOutput[cam] != out.get())
                continue;
            AVStream* st = avformat_new_stream(out->ctx, nullptr);
            std::vector<uint8_t> key;
            // The first picture is the key frame chosen by startPicture, so it carries the slice
            // from which the parameters are read.
            const Chunk& chunk =
                first.table.chunks[first.table.pictures[cam][first.firstPicture[cam]]];
            if (!st || !readPayload(first.reader, chunk, key) ||
                !videoParameters(key, st->codecpar)) {
                error = std::string("cannot read the ") + (cam == kFront ? "front" : "rear") +
                        " camera's picture format";
                return false;
            }
            // Requested only; avformat_write_header may choose another base, which is why packets
            // are rescaled.
            st->time_base = kVideoBase;
            st->avg_frame_rate = AVRational{first.rate[cam], 1};
            out->videoStream[cam] = st->index;
        }
        if (m_sound) {
            AVStream* st = avformat_new_stream(out->ctx, nullptr);
            if (!st || !m_sound->parameters(st->codecpar))
                return out->fail(AVERROR(ENOMEM), error);
            st->time_base = m_sound->timeBase();
            out->soundStream = st->index;
        }
        if (!created.empty())
            av_dict_set(&out->ctx->metadata, "creation_time", created.c_str(), 0);
        // The header is written to the temporary path; PendingFile renames it at commit.
        ret = avio_open(&out->ctx->pb, out->file.tempPath().c_str(), AVIO_FLAG_WRITE);
        if (ret >= 0)
            ret = avformat_write_header(out->ctx, nullptr);
        if (ret < 0)
            return out->fail(ret, error);
    }
    return true;
}

void ClipWriter::reportProgress(int64_t clipTicks)
{
    if (!m_request.onProgress)
        return;
    // Clamped because the first packet of a span can come before or after the span's nominal
    // range. For example, 45000 of 900000 ticks reports 5.
    const int percent =
        static_cast<int>(std::clamp<int64_t>(clipTicks * 100 / m_totalTicks, 0, 100));
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        m_request.onProgress(percent);
    }
}

bool ClipWriter::writeVideo(SpanPlan& plan, int cam, const Chunk& chunk, int picture,
                            std::string& error)
{
    Output& out = *m_videoOutput[cam];
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, static_cast<int>(chunk.size)) < 0) {
        av_packet_free(&packet);
        return out.fail(AVERROR(ENOMEM), error);
    }
    if (!plan.reader.readAt(chunk.payload, packet->data, chunk.size)) {
        av_packet_free(&packet);
        error = "cannot read " + m_request.spans.front().path;
        return false;
    }
    // Cameras code without B-frames: pictures are shown in the order stored.
    const int64_t clipTicks = plan.ticksOf(cam, picture) - plan.originTicks + m_spanOffsetTicks;
    packet->pts = packet->dts = clipTicks;
    // Integer division: 3000 ticks at 30 fps, 3750 at 24 fps.
    packet->duration = kTicksPerSecond / plan.rate[cam];
    // Only IDR pictures are flagged, so the muxer marks them as seek points.
    if (holdsIdrSlice(packet->data, static_cast<size_t>(packet->size)))
        packet->flags |= AV_PKT_FLAG_KEY;
    packet->stream_index = out.videoStream[cam];
    av_packet_rescale_ts(packet, kVideoBase, out.ctx->streams[packet->stream_index]->time_base);
    // av_interleaved_write_frame orders packets across streams by time and takes the packet's
    // data, leaving an empty packet to free.
    const int ret = av_interleaved_write_frame(out.ctx, packet);
    av_packet_free(&packet);
    if (ret < 0)
        return out.fail(ret, error);
    ++m_result.frames[cam];
    reportProgress(clipTicks);
    return true;
}

// Every output carries the sound, so each file plays on its own.
bool ClipWriter::writeSound(AVPacket* packet)
{
    for (auto& out : m_outputs) {
        AVPacket* copy = av_packet_clone(packet);
        if (!copy)
            return false;
        copy->stream_index = out->soundStream;
        av_packet_rescale_ts(copy, m_sound->timeBase(),
                             out->ctx->streams[copy->stream_index]->time_base);
        const int ret = av_interleaved_write_frame(out->ctx, copy);
        av_packet_free(&copy);
        if (ret < 0) {
            out->fail(ret, m_soundError);
            return false;
        }
    }
    return true;
}

bool ClipWriter::writeSpan(SpanPlan& plan, std::string& error)
{
    const auto sink = [this](AVPacket* p) {
        return writeSound(p);
    };
    const auto soundFailed = [&] {
        error = m_soundError.empty() ? "cannot encode the sound" : m_soundError;
        return false;
    };
    // A span without sound in a clip with sound gets silence for its whole length, so later spans'
    // sound stays level with their pictures. Ten seconds at 48000 Hz gives 480000 samples.
    if (m_sound && !plan.sound) {
        const int64_t samples =
            (plan.endTicks - plan.originTicks) * m_soundFormat.rate / kTicksPerSecond;
        if (!m_sound->pushSilence(samples, sink))
            return soundFailed();
    }
    const bool takeSound = m_sound && plan.sound;
    int picture[2] = {0, 0};
    int64_t soundByte = 0;
    std::vector<uint8_t> buffer;
    // Walks the chunks in file order, so the picture numbers counted here match those of
    // readChunkTable.
    for (const Chunk& chunk : plan.table.chunks) {
        if (cancelled(m_request))
            return false;
        const bool videoDone =
            (!plan.camera[kFront] || picture[kFront] >= plan.endPicture[kFront]) &&
            (!plan.camera[kRear] || picture[kRear] >= plan.endPicture[kRear]);
        // Once every written camera has passed its end picture and the sound has reached its end
        // byte, the rest of the file is not read.
        if (videoDone && (!takeSound || soundByte >= plan.soundToByte))
            break;
        switch (chunk.role) {
        case ChunkRole::Front:
        case ChunkRole::Rear: {
            const int cam = chunk.role == ChunkRole::Front ? kFront : kRear;
            if (chunk.size == 0)
                break;
            // Every non-empty picture advances the count, even outside the range, so numbers stay
            // aligned with firstPicture and endPicture.
            const int p = picture[cam]++;
            // A camera that appears in a later span but not in the first has no output and is
            // skipped.
            if (m_videoOutput[cam] && plan.camera[cam] && p >= plan.firstPicture[cam] &&
                p < plan.endPicture[cam] && !writeVideo(plan, cam, chunk, p, error))
                return false;
            break;
        }
        case ChunkRole::Sound: {
            // soundByte is the stream offset of this chunk's first byte, and only the overlap with
            // the span's byte range is read. A 4000-byte chunk at 286000 with the range starting
            // at 288000 yields its last 2000 bytes.
            const int64_t from = std::max(soundByte, plan.soundFromByte);
            const int64_t to = std::min(soundByte + chunk.size, plan.soundToByte);
            if (takeSound && from < to) {
                buffer.resize(static_cast<size_t>(to - from));
                if (!plan.reader.readAt(chunk.payload + (from - soundByte), buffer.data(),
                                        buffer.size())) {
                    error = "cannot read the sound";
                    return false;
                }
                if (!m_sound->push(buffer.data(), buffer.size(), sink))
                    return soundFailed();
            }
            // Advanced for every sound chunk, taken or not, so the offset stays counted in stream
            // bytes.
            soundByte += chunk.size;
            break;
        }
        case ChunkRole::Text: {
            const int64_t ticks = plan.ticksOf(kFront, chunk.frontBefore);
            if (m_request.onTextLine && ticks >= plan.originTicks && ticks < plan.endTicks &&
                readPayload(plan.reader, chunk, buffer)) {
                // The terminator lets the text be passed as a C string; the size passed excludes
                // it.
                buffer.push_back(0);
                m_request.onTextLine(
                    reinterpret_cast<const char*>(buffer.data()), static_cast<int>(chunk.size),
                    (ticks - plan.originTicks + m_spanOffsetTicks) * 1000 / kTicksPerSecond);
            }
            break;
        }
        case ChunkRole::Other:
            break;
        }
    }
    // The next span starts where this one ends in clip time: its length from the origin to the end
    // mark.
    m_spanOffsetTicks += plan.endTicks - plan.originTicks;
    return true;
}

ClipResult ClipWriter::run()
{
    std::string& error = m_result.error;
    // A cancel is reported over whatever error was set, and no frame counts are returned for a
    // failed export.
    const auto failed = [&] {
        m_result.cancelled = cancelled(m_request);
        if (m_result.cancelled)
            error = "cancelled";
        // Dropping the outputs removes their temporary files.
        m_outputs.clear();
        m_result.frames[kFront] = m_result.frames[kRear] = 0;
        return m_result;
    };
    if (m_request.spans.empty()) {
        error = "nothing to export";
        return failed();
    }
    // Every span is planned (and checked) before anything is written.
    std::vector<std::unique_ptr<SpanPlan>> plans;
    // The sum of the span lengths, origin to end, as writeSpan adds them to the span offset.
    m_totalTicks = 0;
    for (const ClipSpan& span : m_request.spans) {
        plans.push_back(std::make_unique<SpanPlan>());
        if (!planSpan(span, m_request.cameras, *plans.back(), error))
            return failed();
        const SpanPlan& plan = *plans.back();
        // One encoder is opened with the first span's format. Spans with sound must match it;
        // spans without sound get silence.
        if (plan.sound && plans.front()->sound &&
            !(plan.soundFormat == plans.front()->soundFormat)) {
            error = span.path + " has a sound format unlike the first recording's";
            return failed();
        }
        m_totalTicks += plan.endTicks - plan.originTicks;
    }
    m_totalTicks = std::max<int64_t>(m_totalTicks, 1);
    if (!openOutputs(*plans.front(), error))
        return failed();
    for (auto& plan : plans)
        if (!writeSpan(*plan, error))
            return failed();
    // Writes the encoder's remaining packets to every output.
    if (m_sound && !m_sound->finish([this](AVPacket* p) { return writeSound(p); })) {
        error = m_soundError.empty() ? "cannot encode the sound" : m_soundError;
        return failed();
    }
    std::vector<PendingFile*> files;
    for (auto& out : m_outputs) {
        // The trailer is written before closing. The trailer's error, if any, is reported before
        // the close's.
        int ret = av_write_trailer(out->ctx);
        // Closing flushes the last buffer: a full disk may show only here.
        const int closed = avio_closep(&out->ctx->pb);
        if (ret >= 0)
            ret = closed;
        if (ret < 0) {
            out->fail(ret, error);
            return failed();
        }
        files.push_back(&out->file);
    }
    std::vector<std::unique_ptr<PendingFile>> sideFiles;
    // The side files are asked for only once every output is complete, and they are committed in
    // the same commitAll call as the clip files.
    if (m_request.sideFiles) {
        for (const ClipSideFile& side : m_request.sideFiles()) {
            sideFiles.push_back(std::make_unique<PendingFile>(side.path));
            if (!sideFiles.back()->create(error) || !sideFiles.back()->write(side.content, error))
                return failed();
            files.push_back(sideFiles.back().get());
        }
    }
    // A cancel that arrives after writing still discards every file.
    if (cancelled(m_request) || !PendingFile::commitAll(files, error))
        return failed();
    for (const PendingFile* f : files)
        m_result.files.push_back(f->finalPath());
    m_result.ok = true;
    // For example, an origin of 135000 ticks becomes 1500 ms into the first recording.
    m_result.startMs = plans.front()->originTicks * 1000 / kTicksPerSecond;
    m_result.durationMs = m_spanOffsetTicks * 1000 / kTicksPerSecond;
    m_result.sound = m_sound ? m_sound->name() : "";
    // Ends the progress at 100.
    reportProgress(m_totalTicks);
    return m_result;
}

} // namespace

// Library messages are routed before any libav call, and the export runs to completion on the
// calling thread.
ClipResult ExportClip(const ClipRequest& request)
{
    routeLibraryMessages();
    return ClipWriter(request).run();
}
