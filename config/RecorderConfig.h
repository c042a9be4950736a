#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

class ProfileFile;

// The recorder's configuration file (SETTING/blackbox.cfg on the card) as the
// control states of the settings dialog: list selections, check boxes,
// slider positions and labels. The dialog binds its controls to these
// fields; reading and writing follow the file's rules, not the widgets'.

// A slider: the position is always kept inside the range.
struct SliderState {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    // Out-of-range values stand at the nearer end.
    void setPosition(int value)
    {
        position = value < minimum ? minimum : value > maximum ? maximum : value;
    }
};

// Selection indexes of the drop-down lists; kNoSelection when the list shows
// none. Each list's entries come from the functions below.
inline constexpr int kNoSelection = -1;

// The first entry of the year list; no recorder's clock is older.
inline constexpr int kFirstRecorderYear = 2013;
// The storage shares of the four folders must total exactly this, in percent.
inline constexpr int kShareTotalPercent = 95;

struct RecorderConfig {
    // "capacity": shares of the card in percent, lists of ShareEntries().
    int drivingShare = 0; // "const"
    int parkingShare = 0; // "park"
    int eventShare = 0;   // "event"
    int userShare = 0;    // "manual"

    // "blackbox" "power_off_vlt": check box and a list of VoltageEntries().
    bool lowVoltageChecked = false;
    int voltage = 0;

    bool micChecked = false;            // "mic_in"
    SliderState micVolume{1, 5, 1};     // "mic_volume"
    bool speakerChecked = false;        // "voice_out"
    SliderState speakerVolume{1, 5, 1}; // "voice_volume"
    SliderState gsensorLevel{1, 5, 1};  // "acc_level"
    SliderState motionLevel{1, 5, 1};   // "motion_level"
    SliderState brightness{0, 10, 0};   // "brightness"
    SliderState contrast{0, 10, 0};     // "contrast"

    // Read-only labels, at most 9 characters.
    std::string firmwareText = "0"; // "version"
    std::string modelText = "0";    // "model"

    // "time": written only; lists of YearEntries(clockYear) ... MinuteEntries().
    bool timeChecked = false;
    // The computer's year when the time lists were set from its clock.
    int clockYear = kFirstRecorderYear;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // What each check box enables.
    bool voltageListEnabled() const { return lowVoltageChecked; }
    bool timeListsEnabled() const { return timeChecked; }
    bool micSliderEnabled() const { return micChecked; }
    bool speakerSliderEnabled() const { return speakerChecked; }
};

const std::vector<std::string>& ShareEntries();   // "5", "10", ... "80"
const std::vector<std::string>& VoltageEntries(); // "11.8v/23.8v", "12.0v/24.0v", "12.2v/24.2v"
// "2013" to five years past clockYear, so that the computer's year is
// always on the list.
std::vector<std::string> YearEntries(int clockYear);
const std::vector<std::string>& MonthEntries();  // "1" ... "12"
const std::vector<std::string>& DayEntries();    // "1" ... "31"
const std::vector<std::string>& HourEntries();   // "1" ... "24"
const std::vector<std::string>& MinuteEntries(); // "0" ... "59", also for seconds

// The entry's text, or "" when index selects none.
std::string ListText(const std::vector<std::string>& entries, int index);
// Index of the entry equal to text, or kNoSelection.
int ListIndexOf(const std::vector<std::string>& entries, std::string_view text);

// atoi's reading: blanks, an optional sign, digits; no digits gives 0.
// Saturates instead of overflowing.
int LeadingInteger(std::string_view text);

// Fills the file's fields (shares, voltage, sound, sensors, picture,
// labels) from profile; the time lists are left alone. Missing keys read
// as "0".
void ReadRecorderConfig(const ProfileFile& profile, RecorderConfig& config);
// The same from the file at path; false (config filled as for an empty
// file) when it exists but cannot be read.
bool ReadRecorderConfig(const std::string& path, RecorderConfig& config,
                        std::string* error = nullptr);

// Selects year, month, day, hour, minute and second of the clock time in the
// time lists (the hour list has no entry for 0), and sizes the year list
// from its year. A year before the list's first leaves the first entry.
void SetTimeFromClock(RecorderConfig& config, const std::tm& localTime);

enum class ConfigWriteResult {
    Written,
    SharesNot95, // nothing was written
    FileError,   // the file was left as it was
};

// The sum of the four selected shares.
int ShareTotal(const RecorderConfig& config);

// The texts the settings dialog can write for section.key (from its lists,
// slider ranges and check boxes, converted as WriteRecorderConfig converts
// them), in ascending order; empty for a key it never writes, such as the
// read-only labels. clockYear sizes the year list.
std::vector<std::string> DialogValues(std::string_view section, std::string_view key,
                                      int clockYear);

// One "section.key=value" change of the file.
struct ConfigChange {
    std::string section;
    std::string key;
    std::string value;
};
// Makes the changes in profile and nothing else: the bytes of each named
// value change, every other byte stays. Each value must be one the dialog
// could write for its key (DialogValues), and when a share changes the four
// shares in the file must then total kShareTotalPercent. False with the
// reason in error, and profile unchanged, when one change is refused.
bool ApplyConfigChanges(ProfileFile& profile, const std::vector<ConfigChange>& changes,
                        int clockYear, std::string& error);

// Puts the model into profile in the file's key order; nothing when the
// shares do not total 95.
ConfigWriteResult WriteRecorderConfig(const RecorderConfig& config, ProfileFile& profile);
// Reads the file at path, changes the keys and replaces the file in one
// atomic save, so the file never holds half of an update.
ConfigWriteResult WriteRecorderConfig(const std::string& path, const RecorderConfig& config,
                                      std::string* error = nullptr);
