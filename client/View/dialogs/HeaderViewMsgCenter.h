#pragma once
// The message centre's table header: draws a select-all box in section 0 and reports its toggles.

#include <QHeaderView>

class HeaderViewMsgCenter : public QHeaderView
{
    Q_OBJECT
public:
    explicit HeaderViewMsgCenter(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const { return allChecked; }
    bool hasNoRows() const { return noRows; }

public slots:
    void slotNoRows(bool norows);

signals:
    void signalSelectAll(bool b);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    bool allChecked = false;
    bool noRows = true;
};
