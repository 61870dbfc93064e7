#pragma once

#include <QString>

// Folders and files that hold the shop's data and the sign-in (the database, the local
// storage) are kept from other accounts of the machine: folders 0700, files 0600. Where
// the platform has no such modes (Windows) the calls only create.
class OwnerOnly
{
public:
    // Creates the folder and its missing parents; every folder made here, and the folder
    // itself, is readable by its owner only. False when it cannot be made.
    static bool makeFolder(const QString &path);
    // Creates an empty file readable by its owner only; an existing file is left as it is.
    static bool makeFile(const QString &path);
};
