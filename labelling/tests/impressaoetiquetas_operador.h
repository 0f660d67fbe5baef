#pragma once
// The label screen as its operator drives it: shown by the login, F1 pressed,
// the product code typed into the product edit and Enter, loads put on the
// TOLEDO simulator, keys pressed into the control that has the cursor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "impressaoetiquetas_caixa_tela.h"

class OperadorNaTela : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    // Product 3001's barcode: the entry asks for one.
    tdb().exec(QStringLiteral(
        "INSERT INTO kovar_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) "
        "VALUES (950, 1, '13', '7890000009501')"));
  }

  // The screen as the login shows it on line 21 with its printer port,
  // production started with F1: the product edit has the cursor and the
  // station's TOLEDO is read.
  TF_ImpressaoEtiquetas* inicia() {
    TF_ImpressaoEtiquetas* t = abre();
    linha21();
    login_->ComboBox1->setEditable(true);
    login_->ComboBox1->setEditText(QStringLiteral("ZEBRA"));
    QApplication::setActiveWindow(t);
    QApplication::processEvents();
    tecla(Qt::Key_F1);
    mostradas();
    EXPECT_EQ(QApplication::focusWidget(), t->Edit2);
    EXPECT_TRUE(t->ComPortBalanca->connected()) << t->ComPortBalanca->errorString().toStdString();
    QObject::connect(t->ComDataPacketBalanca, &devices::DataPacket::packet, t, [this] { ++lidos_; });
    return t;
  }

  // The key into the control with the cursor (the screen without one); the
  // screen active again afterwards, as when a message it showed has gone.
  void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* foco = QApplication::focusWidget();
    QWidget* alvo = foco && tela_ && (foco == tela_ || tela_->isAncestorOf(foco)) ? foco : tela_.data();
    QTest::keyClick(alvo, k, m);
    QApplication::setActiveWindow(tela_);
    QApplication::processEvents();
  }

  // Text typed into the control with the cursor.
  static void digita(const QString& texto) {
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    QTest::keyClicks(foco, texto);
  }

  // The code typed into the product edit and Enter; what showed meanwhile.
  QStringList entra(const QString& codigo) {
    tela_->Edit2->setFocus();
    QApplication::processEvents();
    tela_->Edit2->selectAll();
    QTest::keyClicks(tela_->Edit2, codigo);
    tecla(Qt::Key_Return);
    fimDosJobs();
    return mostradas();
  }

  // The pieces typed where the entry left the cursor (a line that asks
  // for them), and Enter: leaving them arms the weighing.
  void pecas(int n) {
    ASSERT_EQ(foco(), QStringLiteral("TolvekSpinEdit1"));
    tela_->TolvekSpinEdit1->selectAll();
    digita(QString::number(n));
    tecla(Qt::Key_Return);
  }

  // F5 where the cursor is; what showed while the box went through.
  QStringList confirma() {
    tecla(Qt::Key_F5);
    fimDosJobs();
    return mostradas();
  }

  static QString foco() {
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("(none)");
  }

  // The weights the operator reads: gross, tare, net.
  static QStringList pesos(const TF_ImpressaoEtiquetas* t) {
    return {t->lblPesoBruto->text(), t->lblTara->text(), t->lblPesoLiq->text()};
  }

  // The boxes recorded, oldest first, as "weight|standard weight|production|reprint".
  static QString gravadas() {
    return valor(
        QStringLiteral("SELECT string_agg(concat_ws('|', peso, coalesce(peso_padrao_real::text, '-'), "
                       "producao, reimpressao), ' '"
                       " ORDER BY id_lote_entrada) FROM kovar_pcp.lote_entrada"));
  }
};
