// The standard message's window: a dialog on top with no border icons, so
// the operator can only answer it, whatever window manager the station runs.
#include <gtest/gtest.h>

#include "frame/u_mensagem_padrao.h"

namespace {

TEST(JanelaMensagemPadrao, AsksTheWindowManagerForNoBorderIcons) {
  TF_MensagemPadrao f(nullptr);
  const Qt::WindowFlags flags = f.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  // Without the customize hint Qt gives a dialog its usual buttons.
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  // Window managers that draw a title bar draw its buttons too.
  for (const Qt::WindowType sem :
       {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
        Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint, Qt::WindowContextHelpButtonHint})
    EXPECT_FALSE(flags & sem) << std::hex << int(sem);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Mensagem"));
}

}  // namespace
