#pragma once

// Registers the backups page (route `backups.index`) and the automatic backup, which starts
// after each boot's mount. Call once before the first boot.
void registerBackupsPages();
