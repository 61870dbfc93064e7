/*
 * Keeps one process-wide override pointer in front of a system preference built on first use,
 * without locking.
 */
#include "host/platform/MotionPreference.h"

namespace {
const MotionPreference *g_installed = nullptr;
}

const MotionPreference &MotionPreference::current()
{
    static const SystemMotionPreference system;
    return g_installed ? *g_installed : system;
}

void MotionPreference::install(const MotionPreference *preference)
{
    g_installed = preference;
}
