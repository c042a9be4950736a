// libFuzzer target: the profile reader and writer and the configuration
// model on arbitrary file bytes.

#include "config/Profile.h"
#include "config/RecorderConfig.h"

#include <cstdlib>
#include <string>

namespace
{
bool sameModel(const RecorderConfig& a, const RecorderConfig& b)
{
    return a.drivingShare == b.drivingShare && a.parkingShare == b.parkingShare &&
           a.eventShare == b.eventShare && a.userShare == b.userShare &&
           // A ticked box without a voltage writes 0, which reads back as off.
           (a.lowVoltageChecked && a.voltage == kNoSelection
                ? !b.lowVoltageChecked
                : a.lowVoltageChecked == b.lowVoltageChecked &&
                      (!a.lowVoltageChecked || a.voltage == b.voltage)) &&
           a.micChecked == b.micChecked && a.micVolume.position == b.micVolume.position &&
           a.speakerChecked == b.speakerChecked &&
           a.speakerVolume.position == b.speakerVolume.position &&
           a.gsensorLevel.position == b.gsensorLevel.position &&
           a.motionLevel.position == b.motionLevel.position &&
           a.brightness.position == b.brightness.position &&
           a.contrast.position == b.contrast.position && a.firmwareText == b.firmwareText &&
           a.modelText == b.modelText;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first line names section, key and value ("s k v"); the rest is the
    // file.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nl = input.find('\n');
    const std::string head = input.substr(0, nl);
    const std::string text = nl == std::string::npos ? std::string() : input.substr(nl + 1);
    const size_t a = head.find(' ');
    const size_t b = a == std::string::npos ? std::string::npos : head.find(' ', a + 1);
    const std::string section = head.substr(0, a);
    const std::string key = a == std::string::npos ? "k" : head.substr(a + 1, b - a - 1);
    const std::string value = b == std::string::npos ? "v" : head.substr(b + 1);

    ProfileFile profile;
    profile.setText(text);
    (void)profile.get(section, key);
    if (profile.set(section, key, value)) {
        // A plain value reads back whole.
        const bool plain = !value.empty() && value.front() > ' ' && value.back() > ' ' &&
                           value.front() != '"' && value.front() != '\'';
        if (plain && profile.get(section, key, "", value.size()) != value)
            std::abort();
    } else if (profile.text() != text) {
        std::abort(); // a refused write changes nothing
    }

    // Whatever the model writes, it reads back the same.
    profile.setText(text);
    RecorderConfig config;
    ReadRecorderConfig(profile, config);
    if (WriteRecorderConfig(config, profile) == ConfigWriteResult::Written) {
        RecorderConfig again;
        ReadRecorderConfig(profile, again);
        if (!sameModel(config, again))
            std::abort();
    } else if (profile.text() != text) {
        std::abort();
    }
    return 0;
}
