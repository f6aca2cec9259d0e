#pragma once

#include <memory>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/AutostartEntry.h"
#include "app/CompanionMenuView.h"
#include "app/StatusRow.h"
#include "hub/HubFixture.h"
#include "support/FakeServiceAdvertiser.h"

namespace kova {

// The panel over a real listener on loopback (HubFixture), advertised through an advertiser
// whose state the test sets, with its launch-at-login entry in the scratch folder.
class PanelFixture : public HubFixture {
  protected:
    void SetUp() override {
        HubFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        autostart = std::make_unique<AutostartEntry>(autostartDirectory(),
                                                     QStringLiteral("/usr/bin/kovahub-companion"));
        // The entry names the program as given, whether or not one is installed on PATH here.
        autostart->setProgramSearchPath({});
    }

    void configure(HubServices& services) override { services.advertiser = &advertiser; }

    void TearDown() override {
        panel.reset();
        HubFixture::TearDown();
    }

    QString autostartDirectory() const { return directory.filePath(QStringLiteral("autostart")); }

    // The panel, shown as a window on the offscreen platform.
    CompanionMenuView& showPanel() {
        panel = std::make_unique<CompanionMenuView>(*listener, &trust, *autostart, &advertiser,
                                                    tokenStore);
        panel->show();
        return *panel;
    }

    template <typename T>
    T* child(const char* name) const {
        T* widget = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QString rowValue(const char* row) const { return child<StatusRow>(row)->value(); }

    void click(const char* button) {
        auto* target = child<QAbstractButton>(button);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible()) << button;
        QTest::mouseClick(target, Qt::LeftButton);
    }

    FakeServiceAdvertiser advertiser;
    TokenStorePlace tokenStore;  // the Secret Service unless a test says otherwise
    std::unique_ptr<AutostartEntry> autostart;
    std::unique_ptr<CompanionMenuView> panel;
};

}  // namespace kova
