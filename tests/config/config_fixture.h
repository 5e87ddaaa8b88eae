#pragma once
// The shown main window with the site and keyword dialogs made as the
// program makes them, on a fresh embedded database.

#include <QTimer>

#include "config/AdAder.h"
#include "config/addedit.h"
#include "config/keywords.h"
#include "config/registration.h"
#include "support/home_fixture.h"

class ConfigWindowTest : public testsupport::ShownWindowTest {
protected:
    void SetUp() override {
        ShownWindowTest::SetUp();
        ASSERT_TRUE(Db().Connected());
        frmaddedit1 = new Tfrmaddedit1();
        addnewcate = new Taddnewcate();
        detecate = new Tdetecate();
        frmAdAder = new TfrmAdAder();
        frmAdAder->QueueWaitMs = 10;
    }
    void TearDown() override {
        delete frmAdAder;
        delete detecate;
        delete addnewcate;
        delete frmaddedit1;
        frmAdAder = nullptr;
        detecate = nullptr;
        addnewcate = nullptr;
        frmaddedit1 = nullptr;
        ShownWindowTest::TearDown();
    }
    // A site registered from the dialog; returns its stored name.
    QString AddSite(const QString& name, QString url = QString()) {
        if (url.isEmpty()) url = "http://" + name + ".test/";
        QString n = config::PrefixedName(name, config::RegistrationPath::Dialog);
        config::Register(Db(), n, url);
        return n;
    }
    // Runs `whileOpen` once `dialog` shows modally from `open`; the dialog
    // is closed afterwards if `whileOpen` left it open.
    void WhileModal(QDialog* dialog, const std::function<void()>& whileOpen, const std::function<void()>& open) {
        bool ran = false;
        QTimer::singleShot(0, dialog, [&] {
            ran = true;
            whileOpen();
            if (dialog->isVisible()) dialog->reject();
        });
        open();
        EXPECT_TRUE(ran);
    }
    QStringList Texts() const {
        QStringList out;
        for (const auto& m : messages) out << m.text;
        return out;
    }
};
