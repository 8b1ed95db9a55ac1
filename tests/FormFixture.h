#pragma once
// What the tests of one form share: a fixture holding the form, finding its widgets by
// objectName and clicking its buttons as a user does.

#include "tests/InstalledProgramFixture.h"
#include "tests/TestApplication.h"

#include <QAbstractButton>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <string>

// `form` is made by the test; it is freed before the program folder and the data modules.
template <typename Form, typename Base = InstalledProgram>
class FormTest : public Base {
protected:
    void TearDown() override
    {
        form.reset();
        Base::TearDown();
    }

    template <typename T = QWidget>
    T* child(const char* name)
    {
        T* w = form->template findChild<T*>(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return w;
    }
    void click(const char* name) { child<QAbstractButton>(name)->click(); }

    std::unique_ptr<Form> form;
};
