#pragma once

// The contacts subsystem's pages and hooks: the five contact list pages and the rows of the
// kit's contact picker.
void registerContactsPages();
