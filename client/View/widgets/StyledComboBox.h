#pragma once
// A combo box whose drop-down list style sheets can reach: a plain list view with a delegate that
// draws no focus frame.

#include <QComboBox>

class StyledComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit StyledComboBox(QWidget *parent = nullptr);
};
