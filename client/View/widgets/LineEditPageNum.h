#pragma once
// The page-number box of the paging bars: centred digits only (no leading 0), Enter jumps to the
// typed page, no context menu entries.

#include <QLineEdit>

class LineEditPageNum : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEditPageNum(QWidget *parent = nullptr);

signals:
    void signalEnterPressed(int page);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
