#pragma once
// The upload page's drop box: a text box that hands on a path only when it is whole. A drop or a
// paste offers what it carries (addresses or text) without putting it into the box; a typed line
// is offered when Enter ends it. Typing alone offers nothing, so no prefix of a path ("/") is ever
// taken for the path.

#include <QString>
#include <QTextEdit>

class QMimeData;

class PathDropBox : public QTextEdit
{
    Q_OBJECT
public:
    explicit PathDropBox(QWidget *parent = nullptr);

    // The text a drop or paste of this data offers: one address per line for addresses, else the text.
    static QString offeredText(const QMimeData *source);

signals:
    // Whole text to read paths from; typed says it came from the keyboard (ended with Enter).
    void signalPathsOffered(QString text, bool typed);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
};
