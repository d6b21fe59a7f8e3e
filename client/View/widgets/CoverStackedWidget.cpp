#include "CoverStackedWidget.h"

CoverStackedWidget::CoverStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
}

void CoverStackedWidget::cover()
{
    // Covering twice must not forget the page under the cover.
    if (currentIndex() != 0)
        coveredIndex = currentIndex();
    setCurrentIndex(0);
}

void CoverStackedWidget::discover()
{
    setCurrentIndex(coveredIndex);
}
