#pragma once
// Per-user protection of small secrets (a saved password digest), in place of the Windows data
// protection call that binds data to the user's account.
//
// AES-256-GCM under a random 32-byte key kept in a file that only the user may read (mode 0600),
// beside the registry store. The protected form is base64 text: a version byte, the 12-byte
// nonce, the cipher text and the 16-byte tag. Anyone who can read the key file can read the data:
// this protects the secret in the database file, copies of it and backups, not against the user.

#include <QByteArray>
#include <QString>

namespace platform {

// The protected form of plain as base64 text; creates the key file on first use. Empty text
// when the key cannot be created or read.
QString protectData(const QByteArray &plain);

// Recovers the data from its protected form. False (and plain left empty) when the text is not
// ours, was changed, or the key file is missing or unreadable; never creates a key.
bool unprotectData(const QString &protectedText, QByteArray *plain);

// Path of the key file.
QString protectedDataKeyFile();

} // namespace platform
