#pragma once

// Whether the person at this device asked the system for less motion. Screens read it at
// each boot and leave out their decorative animations (the first-boot celebration, the
// moving logo, the welcome-back art, the mode reveal, the turning cog).
class MotionPreference
{
public:
    enum class Choice { NoPreference, Reduce };

    virtual ~MotionPreference() = default;
    virtual Choice read() const = 0;

    // The installed preference (tests install a fake), else the system's.
    static const MotionPreference &current();
    // Not owned; nullptr goes back to the system's.
    static void install(const MotionPreference *preference);
    static bool reduced() { return current().read() == Choice::Reduce; }
};

// The system's setting: on Windows the client-area animation switch; on Linux GNOME's
// enable-animations key, else GTK's gtk-enable-animations; elsewhere no preference.
// Asking GNOME runs a program, some tens of milliseconds: prefetch() starts that on a worker
// at start-up and the next read() takes its answer; later reads ask the system again.
class SystemMotionPreference : public MotionPreference
{
public:
    Choice read() const override;
    static void prefetch();

private:
    static Choice readSystem();
};
