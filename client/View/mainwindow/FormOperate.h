#pragma once
// The operators' project list (user type 5, the tab "运营专线"): the project list with the
// operators' sort keys; Enter in a search box goes back to the first page.

#include "ProjectListPage.h"

class FormOperate : public ProjectListPage
{
    Q_OBJECT
public:
    explicit FormOperate(QWidget *parent = nullptr);
};
