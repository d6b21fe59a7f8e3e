#pragma once
// The preview of one sub-job. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormSubJobPreview : public QWidget
{
    Q_OBJECT
public:
    explicit FormSubJobPreview(QWidget *parent = nullptr);
};
