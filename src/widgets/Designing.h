#pragma once
// The component model's design state: a component is being designed when it
// or one of its owners is marked so. There is no form designer at run time;
// tests mark a form to see what a component does on a designer's form.
#include <QObject>

void setDesigning(QObject* component, bool designing);
bool isDesigning(const QObject* component);
