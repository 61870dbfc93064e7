#pragma once

#include "host/platform/MotionPreference.h"

// A motion preference the test chooses, installed for the life of the object.
class FixedMotionPreference : public MotionPreference
{
public:
    explicit FixedMotionPreference(Choice choice) : m_choice(choice) { install(this); }
    ~FixedMotionPreference() override { install(nullptr); }
    Choice read() const override { return m_choice; }

private:
    Choice m_choice;
};
