#pragma once

// ffprobe's view of a written clip, for tests that check it from outside.

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ffprobe
{
using nlohmann::json;

inline std::string quoted(const std::string& s)
{
    return "'" + s + "'";
}

// What a command prints on standard output.
inline std::string outputOf(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// ffprobe's view of a file: streams with decoded frame counts, the format.
inline json probe(const std::string& path)
{
    return json::parse(outputOf("ffprobe -v error -count_frames -show_streams -show_format "
                                "-of json " +
                                quoted(path)),
                       nullptr, false);
}

// The key flag of the first frame of a stream, decoded by ffprobe.
inline bool firstFrameIsKey(const std::string& path, int stream)
{
    return outputOf("ffprobe -v error -select_streams " + std::to_string(stream) +
                    " -read_intervals %+#1 -show_entries frame=key_frame -of csv=p=0 " +
                    quoted(path))
               .rfind("1", 0) == 0;
}

inline std::vector<json> streamsOf(const json& info, const std::string& type)
{
    std::vector<json> out;
    for (const json& s : info["streams"])
        if (s["codec_type"] == type)
            out.push_back(s);
    return out;
}

} // namespace ffprobe
