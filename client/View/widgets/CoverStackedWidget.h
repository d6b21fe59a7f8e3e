#pragma once
// A stacked widget whose page 0 can cover the others: cover() remembers the page on show and
// shows page 0, discover() brings the remembered page back.

#include <QStackedWidget>

class CoverStackedWidget : public QStackedWidget
{
    Q_OBJECT
public:
    explicit CoverStackedWidget(QWidget *parent = nullptr);

    void cover();
    void discover();
    int coveredPage() const { return coveredIndex; }

private:
    int coveredIndex = 0;
};
