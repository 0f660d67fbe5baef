// What the toolkit does so a screen's texts show whole and read: tool bars
// that wrap, a CR as a line break, "&" as an accelerator, edit colours in
// the colour the edit paints with, forms that grow to their wrapped texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/form.h"
#include "ui/label.h"
#include "ui/seam.h"
#include "ui/style.h"
#include "ui/toolbar.h"

namespace {

TEST(ToolBar, WrapsItsButtonsInsteadOfCuttingThem) {
  // A form narrower than its bar: it grows down as it shows.
  ui::Form janela;
  auto* layout = new QVBoxLayout(&janela);
  auto* barra = new ui::ToolBar(&janela);
  layout->addWidget(barra);
  std::vector<QToolButton*> botoes;
  for (int i = 0; i < 6; ++i) {
    auto* b = new QToolButton;
    b->setText(QStringLiteral("<F%1> Botão").arg(i));
    b->setFixedSize(100, 26);
    barra->addWidget(b);
    botoes.push_back(b);
  }
  janela.resize(330, 10);
  janela.show();
  QApplication::processEvents();
  // Three to a row, two rows, every button whole inside the bar.
  EXPECT_EQ(barra->heightForWidth(330 - layout->contentsMargins().left() - layout->contentsMargins().right()),
            52);
  EXPECT_GE(barra->height(), 52);
  for (auto* b : botoes) EXPECT_TRUE(barra->rect().contains(b->geometry())) << b->text().toStdString();
  EXPECT_EQ(botoes[3]->y(), 26);
  // Its action shows and hides a button, as on a tool bar.
  barra->setWidgetVisible(botoes[0], false);
  EXPECT_FALSE(botoes[0]->isVisible());
  EXPECT_EQ(barra->widgetForAction(barra->actionOf(botoes[1])), botoes[1]);
  QApplication::processEvents();
  EXPECT_EQ(botoes[1]->pos(), QPoint(0, 0));
}

TEST(Label, ACarriageReturnIsALineBreak) {
  ui::Label l;
  l.setText(QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento"));
  EXPECT_EQ(static_cast<QLabel&>(l).text(),
            QStringLiteral("Processo em andamento !!!\n\nAguarde o encerramento"));
  EXPECT_EQ(l.text(), QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento"));
  l.clear();
  EXPECT_EQ(l.text(), QString());
  EXPECT_EQ(ui::displayText(QStringLiteral("a\r\nb\rc")), QStringLiteral("a\nb\nc"));
}

TEST(Style, EditsArePaintedInTheirBackground) {
  QFrame painel;
  auto* e = new QLineEdit(&painel);
  ui::setBackground(e, QColor(Qt::lightGray));
  EXPECT_EQ(e->palette().color(QPalette::Base), QColor(Qt::lightGray));
  // A panel's colour is its own, not its edits'.
  const QColor base = e->palette().color(QPalette::Base);
  ui::setBackground(&painel, QColor(Qt::darkBlue));
  EXPECT_EQ(e->palette().color(QPalette::Base), base);
  EXPECT_NE(painel.palette().color(QPalette::Base), QColor(Qt::darkBlue));
}

TEST(Style, ATextColourGetsTheBackgroundItReadsOn) {
  EXPECT_NEAR(ui::contrastRatio(Qt::white, Qt::black), 21.0, 0.01);
  EXPECT_DOUBLE_EQ(ui::readableContrast(QColor(255, 0, 0)), 3.0);
  QFrame painel;
  auto* branco = new ui::Label(QStringLiteral("PICANHA"), &painel);
  auto* amarelo = new ui::Label(QStringLiteral("00:00:00"), &painel);
  auto* vermelho = new ui::Label(QStringLiteral("Atenção"), &painel);
  ui::setTextColorReadable(branco, Qt::white);
  ui::setTextColorReadable(amarelo, ui::colorOf(0x00FFFF));
  ui::setTextColorReadable(vermelho, ui::colorOf(ui::clDarkRed));
  for (auto* l : {branco, amarelo, vermelho})
    EXPECT_GE(ui::contrastRatio(l->palette().color(QPalette::WindowText), ui::backgroundOf(l)), 4.5)
        << l->text().toStdString();
  EXPECT_EQ(ui::backgroundOf(branco), QColor(Qt::black));
  EXPECT_FALSE(vermelho->autoFillBackground());  // it reads where it is
}

TEST(Form, ACaptionsAmpersandIsTheAcceleratorOfTheControlAfterIt) {
  ui::Form f;
  auto* l = new QVBoxLayout(&f);
  auto* data = new ui::Label(QStringLiteral("&Data Impressão"), &f);
  auto* edit = new QLineEdit(&f);
  auto* fixar = new ui::Label(QStringLiteral("&Fixar"), &f);
  auto* caixa = new QCheckBox(&f);
  auto* e = new ui::Label(QStringLiteral("Carne && Osso"), &f);
  for (QWidget* w : std::initializer_list<QWidget*>{data, edit, fixar, caixa, e}) l->addWidget(w);
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(data->buddy(), edit);
  EXPECT_EQ(fixar->buddy(), caixa);
  EXPECT_NE(e->buddy(), nullptr);  // so "&&" shows one "&"
  f.activateWindow();
  QApplication::setActiveWindow(&f);
  caixa->setFocus();
  QTest::keyClick(&f, Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST(Form, AFormOfFixedWidthGrowsDownToItsWrappedText) {
  ui::Form f;
  f.setFixedWidth(300);
  f.setMinimumHeight(60);
  f.resize(300, 60);
  auto* l = new QVBoxLayout(&f);
  auto* texto = new ui::Label(&f);
  texto->setWordWrap(true);
  texto->setText(
      QStringLiteral("Lote não cadastrado nos lotes de produção para este produto.\rVerifique o "
                     "cadastro do lote e o produto informado antes de continuar a produção."));
  ui::setFontSize(texto, 20);
  l->addWidget(texto);
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.width(), 300);
  EXPECT_GE(texto->height(), texto->heightForWidth(texto->width()));
  EXPECT_GT(f.height(), 60);
  // Within the screen.
  EXPECT_TRUE(f.screen()->availableGeometry().contains(f.frameGeometry()));
}

}  // namespace
