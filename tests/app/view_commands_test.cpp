// The main window's view, key and capture commands as plain functions: the
// pane transitions for one and two channels, the key table, and the capture
// flow against a player that records what it is asked.

#include "app/CaptureCommand.h"
#include "app/KeyCommands.h"
#include "app/ViewSwitching.h"
#include "media/MediaPlayer.h"

#include <gtest/gtest.h>

namespace
{

// Places in short: hidden, large pane, small pane.
constexpr ViewPlace H = ViewPlace::Hidden, L = ViewPlace::Large, S = ViewPlace::Small;

using Op = ViewPlaces (*)(ViewPlaces, int);

// One command of a walk: a label for the failure message, the transition to apply, and the places
// expected after it.
struct Step {
    const char* what;
    Op op;
    ViewPlaces want;
};

// Applies the steps in order, each to the places the previous step left, so a walk checks a chain
// of commands rather than each command from the start.
void walk(ViewPlaces v, int channels, std::initializer_list<Step> steps)
{
    for (const Step& s : steps) {
        v = s.op(v, channels);
        EXPECT_EQ(v, s.want) << s.what << " (" << channels << " channels): got F" << int(v.front)
                             << " R" << int(v.rear) << " M" << int(v.map);
    }
}

// Start places in front, rear, map order: two channels show the rear small, while one channel
// gives the small pane to the map.
const ViewPlaces kTwoChannelStart{L, S, H};
const ViewPlaces kOneChannelStart{L, H, S};

TEST(ViewSwitching, TwoChannelWalks)
{
    // Change view swaps front and rear between the large and small panes, and a second change
    // swaps them back.
    walk(kTwoChannelStart, 2,
         {{"change view", ChangeView, {S, L, H}}, {"change view again", ChangeView, {L, S, H}}});
    // Map large moves the picture that held the large pane into the small one and hides the other
    // picture; change view then swaps which picture sits beside the map.
    walk(kTwoChannelStart, 2,
         {{"map large", MapLargeOrSmall, {S, H, L}},
          {"map small", MapLargeOrSmall, {L, H, S}},
          {"change view with map small", ChangeView, {H, L, S}},
          {"map large with rear large", MapLargeOrSmall, {H, S, L}},
          {"change view with map large", ChangeView, {S, H, L}}});
    // The map tab puts the map small and hides the rear; the picture tab ends at front large, rear
    // small, even from a large map.
    walk(kTwoChannelStart, 2,
         {{"map tab", MapTab, {L, H, S}},
          {"picture tab", PictureTab, {L, S, H}},
          {"map large then map tab", MapLargeOrSmall, {S, H, L}},
          {"map tab while map large", MapTab, {H, S, L}},
          {"picture tab while map large", PictureTab, {L, S, H}}});
    // Rear in the large pane: the picture tab puts the front picture small.
    walk({H, L, S}, 2, {{"picture tab", PictureTab, {S, L, H}}});
}

// With one channel only the map moves; change view and both tabs leave the places unchanged, and
// with nothing open everything stays hidden.
TEST(ViewSwitching, OneChannelOnlyMovesTheMap)
{
    walk(kOneChannelStart, 1,
         {{"map large", MapLargeOrSmall, {S, H, L}},
          {"map small", MapLargeOrSmall, {L, H, S}},
          {"change view", ChangeView, {L, H, S}},
          {"map tab", MapTab, {L, H, S}},
          {"picture tab", PictureTab, {L, H, S}}});
    // Nothing open yet: the two-channel commands leave all hidden.
    walk({H, H, H}, 0, {{"change view", ChangeView, {H, H, H}}, {"map tab", MapTab, {H, H, H}}});
}

TEST(ViewSwitching, FullScreenAndTheMapButtonText)
{
    // A large map hands the large pane to a picture for full screen.
    EXPECT_EQ(ForFullScreen({S, H, L}, 2), (ViewPlaces{L, H, S}));
    // With one channel the result matches the two-channel case: front large, map small.
    EXPECT_EQ(ForFullScreen({S, H, L}, 1), (ViewPlaces{L, H, S}));
    EXPECT_EQ(ForFullScreen(kTwoChannelStart, 2), kTwoChannelStart);
    // The button text follows the map's place: MapSmaller while the map holds the large pane,
    // MapLarger otherwise.
    EXPECT_EQ(MapSizeButtonText({S, H, L}), TextId::MapSmaller);
    EXPECT_EQ(MapSizeButtonText(kTwoChannelStart), TextId::MapLarger);
}

TEST(KeyCommands, TableAndVolumeSteps)
{
    // Key codes paired with the command each should give; the last three codes map to none.
    const std::pair<int, KeyCommand> table[] = {
        {13, KeyCommand::FullScreenToggle},
        {32, KeyCommand::PlayOrPause},
        {33, KeyCommand::NextRecording},
        {34, KeyCommand::PreviousRecording},
        {37, KeyCommand::StepBack},
        {38, KeyCommand::VolumeUp},
        {39, KeyCommand::StepForward},
        {40, KeyCommand::VolumeDown},
        {113, KeyCommand::Open},
        {114, KeyCommand::Settings},
        {188, KeyCommand::FrameBack},
        {190, KeyCommand::FrameForward},
        {219, KeyCommand::SlowerSpeed},
        {221, KeyCommand::FasterSpeed},
        {8, KeyCommand::NormalSpeed},
        {27, KeyCommand::None},
        {9, KeyCommand::None},
        {65, KeyCommand::None},
    };
    for (const auto& [key, command] : table)
        EXPECT_EQ(KeyCommandFor(key), command) << key;

    // Volume moves in steps of 5 and stays within 0 to 99: 97 + 5 gives 99, and 3 - 5 gives 0; any
    // other command leaves the volume as it is.
    EXPECT_EQ(VolumeAfterKey(97, KeyCommand::VolumeUp), 99);
    EXPECT_EQ(VolumeAfterKey(50, KeyCommand::VolumeUp), 55);
    EXPECT_EQ(VolumeAfterKey(3, KeyCommand::VolumeDown), 0);
    EXPECT_EQ(VolumeAfterKey(50, KeyCommand::VolumeDown), 45);
    EXPECT_EQ(VolumeAfterKey(50, KeyCommand::StepBack), 50);

    const struct {
        double from;
        KeyCommand key;
        double to;
    } speeds[] = {
        {1, KeyCommand::FasterSpeed, 2},   {4, KeyCommand::FasterSpeed, 4},
        {1, KeyCommand::SlowerSpeed, 0.5}, {0.25, KeyCommand::SlowerSpeed, 0.25},
        {4, KeyCommand::NormalSpeed, 1},   {2, KeyCommand::VolumeUp, 2},
    };
    // Speed doubles or halves within 0.25 to 4; normal speed resets it to 1, and other commands
    // keep it.
    for (const auto& c : speeds)
        EXPECT_EQ(SpeedAfterKey(c.from, c.key), c.to) << c.from;
}

// A player that only keeps a state, a channel count and a log of pause, resume and capture calls;
// Stop changes the state without logging.
class RecordingPlayer : public VMediaPlayer
{
public:
    bool Init(FrameTarget*, FrameTarget*) override { return true; }
    void Uninit() override {}
    bool Open(const std::string&, const MediaInfo*) override { return true; }
    void Close() override {}
    bool ReadIndex(const std::string&, MediaInfo*) override { return true; }
    int GetPosition() override { return 0; }
    int GetDuration() override { return 0; }
    bool SeekTime(int) override { return true; }
    int GetState() override { return state; }
    int GetChannelCount() override { return channels; }
    void SetContrast(int, int) override {}
    void SetBrightness(int, int) override {}
    void SetMirror(int, bool) override {}
    void SetTextCallback(void*, TextLineCallback) override {}
    bool SetVolume(int) override { return true; }
    void SkipBackward(int) override {}
    void SkipForward(int) override {}
    void Pause() override
    {
        // In any state other than playing, Pause leaves the state as it is but is still logged, as
        // the expected log of the paused case shows.
        if (state == kStatePlaying)
            state = kStatePaused;
        log += "pause;";
    }
    void Resume() override
    {
        state = kStatePlaying;
        log += "resume;";
    }
    void Stop() override { state = kStateStopped; }
    bool Capture(int channel, const std::string& path) override
    {
        log += "capture " + std::to_string(channel) + " " + path + ";";
        // Only channel 1 can be made to fail, through failRear.
        return !(failRear && channel == 1);
    }

    int state = kStatePlaying;
    int channels = 2;
    bool failRear = false;
    std::string log;
};

TEST(CaptureCommand, NamesFromTheChosenFile)
{
    std::tm t{};
    t.tm_year = 2013 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 2;
    // Date and time parts are written without padding: year 2013, month tm_mon + 1 = 3 and day 5
    // give 201335, and 9, 7, 2 give 972.
    EXPECT_EQ(SuggestedCaptureName(t), "Capture_201335_972.jpg");

    // Each pair is a chosen file and the base that channel suffixes are added to; the ".jpeg" case
    // keeps its dot in the expected base.
    const std::pair<const char*, const char*> names[] = {
        {"/home/u/trip.jpg", "/home/u/trip"},
        {"/home/u/trip", "/home/u/trip"},
        {"/home/u/trip.jpeg", "/home/u/trip."},
        {"/home/u.d/trip", "/home/u.d/trip"}, // a dot in a folder is no extension
        {"/home/u/a.b", "/home/u/a"},         // never cuts into the folder
    };
    for (const auto& [chosen, base] : names)
        EXPECT_EQ(CaptureBaseName(chosen), base) << chosen;
}

TEST(CaptureCommand, PausesAroundTheDialogAndWritesEachChannel)
{
    struct Case {
        const char* what;
        int state;
        int channels;
        const char* chosen;
        const char* wantLog;
        int wantState;
    };
    // Playing pauses for the dialog and resumes after it, while paused stays paused; each channel
    // writes base plus _front.jpg or _rear.jpg; an empty choice captures nothing; stopped or
    // unopened players get no dialog.
    const Case cases[] = {
        {"playing, two channels", kStatePlaying, 2, "/t/trip.jpg",
         "pause;capture 0 /t/trip_front.jpg;capture 1 /t/trip_rear.jpg;resume;", kStatePlaying},
        {"paused, one channel", kStatePaused, 1, "/t/trip", "pause;capture 0 /t/trip_front.jpg;",
         kStatePaused},
        {"cancelled while playing", kStatePlaying, 2, "", "pause;resume;", kStatePlaying},
        {"stopped", kStateStopped, 2, "/t/trip.jpg", "", kStateStopped},
        {"not opened", -1, 0, "/t/trip.jpg", "", -1},
    };
    for (const Case& c : cases) {
        RecordingPlayer player;
        player.state = c.state;
        player.channels = c.channels;
        int dialogs = 0;
        int resumed = 0;
        CaptureHooks hooks;
        hooks.chooseFile = [&](const std::string& suggested) {
            ++dialogs;
            // The suggested name must begin with "Capture_".
            EXPECT_EQ(suggested.rfind("Capture_", 0), 0u);
            EXPECT_EQ(player.state, c.state == kStatePlaying ? kStatePaused : c.state)
                << "paused while the dialog is open";
            return std::string(c.chosen);
        };
        // Resume goes through the hook, so the count shows it is called only when the player had
        // been playing.
        hooks.resume = [&] {
            ++resumed;
            player.Resume();
        };
        RunCapture("/media/card/ SD CARD", player, std::tm{}, hooks);
        EXPECT_EQ(player.log, c.wantLog) << c.what;
        EXPECT_EQ(player.state, c.wantState) << c.what;
        EXPECT_EQ(dialogs, c.state == kStatePlaying || c.state == kStatePaused ? 1 : 0) << c.what;
        EXPECT_EQ(resumed, c.state == kStatePlaying ? 1 : 0) << c.what;
    }

    // No card: nothing at all, not even the dialog.
    RecordingPlayer player;
    bool asked = false;
    CaptureHooks hooks;
    hooks.chooseFile = [&](const std::string&) {
        asked = true;
        return std::string("/t/x.jpg");
    };
    // An empty card path ends the command before the dialog and before any pause.
    RunCapture("", player, std::tm{}, hooks);
    EXPECT_FALSE(asked);
    EXPECT_EQ(player.log, "");
}

TEST(CaptureCommand, AFileThatCannotBeWrittenIsReported)
{
    RecordingPlayer player;
    player.failRear = true;
    std::vector<std::string> reported;
    CaptureHooks hooks;
    hooks.chooseFile = [](const std::string&) {
        return std::string("/t/trip.jpg");
    };
    hooks.reportFailure = [&](const std::vector<std::string>& failed) {
        reported = failed;
    };
    // Only the files actually written are returned; the failed rear file goes to reportFailure,
    // and the player is still resumed.
    const auto written = RunCapture("/card/ SD CARD", player, std::tm{}, hooks);
    EXPECT_EQ(written, std::vector<std::string>{"/t/trip_front.jpg"});
    EXPECT_EQ(reported, std::vector<std::string>{"/t/trip_rear.jpg"});
    EXPECT_EQ(player.state, kStatePlaying);
}

} // namespace
