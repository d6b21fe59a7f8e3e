#pragma once
// Texts that come from the farm (a failure's detail, reasons, messages) are shown exactly as written:
// whatever markup or mnemonic a server text carries is never interpreted. The client's own texts
// keep their markup; a server text embedded in one goes through here first.

#include <QString>

enum class PlainTextPlace {
    RichText, // a label, a tool tip or a piece of rich text: escaped, spaces and line breaks kept
    Button,   // a button or menu entry: '&' is written, not taken as a mnemonic
};

QString plainTextFor(PlainTextPlace place, const QString &serverText);
