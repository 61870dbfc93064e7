/*
 * Keeps one shared pointer for the whole process, empty at first; install() replaces it and
 * installed() returns a copy.
 */
#include "app/rules/ContactOptions.h"

namespace {

std::shared_ptr<const ContactOptions> &current()
{
    static std::shared_ptr<const ContactOptions> options;
    return options;
}

} // namespace

void ContactOptions::install(std::shared_ptr<const ContactOptions> options)
{
    current() = std::move(options);
}

std::shared_ptr<const ContactOptions> ContactOptions::installed()
{
    return current();
}
