#pragma once
// The label station's dialogs as the operator answers them on the demo
// plant: the supervisor's password, the label-number dialog of the second
// copy and of the reversal.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "testsupport/plant.h"

namespace etiquetasplanta {

// The operator is also the supervisor here: the second-copy right, the
// reversal right by keyboard; three copies a box; box 9001 ("019000001")
// of the boning exit order printed at this station.
inline void SemeiaSegundaVia(testsupport::Plant& plant) {
  plant.exec(QStringLiteral(R"SQL(
UPDATE kovar_rh.funcionario SET permite_impressao_2_via = 1 WHERE username = 'OPER1';
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'OPER1', 'T', 'M');
UPDATE kovar_pcp.parametros SET quantidade_segunda_via = 3 WHERE id_parametros = 1;
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, tara_total,
                                    id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote, id_linha_producao,
                                    nome_terminal, producao, codigo_almoxarifado, tipo_movimento, especie_movimento,
                                    data_producao)
VALUES (9001, '019000001', 2, 14.250, 1, 0.5, 4, 5, 1, 4, 'ETIQUETA01', 1, 1, 61, 'PRD', LOCALTIMESTAMP(0));
)SQL"));
}

template <class T>
T* campo(QWidget* w, const char* nome) {
  T* c = w->findChild<T*>(QString::fromLatin1(nome));
  EXPECT_NE(c, nullptr) << nome;
  return c;
}

// A key as the operator presses it in the window.
inline void tecla(QWidget* janela, QWidget* controle, Qt::Key k) {
  QApplication::setActiveWindow(janela);
  QTest::keyClick(controle, k);
  QApplication::processEvents();
}

// The label-number dialog: "Manual", the box typed and looked up (F9), the
// reason in its edit, F5.
inline std::function<void(QWidget*)> InformaCaixa(const QString& caixa, const char* motivo,
                                                  const QString& numero) {
  return [caixa, motivo, numero](QWidget* d) {
    QLineEdit* edit1 = campo<QLineEdit>(d, "Edit1");
    QLineEdit* razao = campo<QLineEdit>(d, motivo);
    if (!edit1 || !razao) {
      d->close();
      return;
    }
    // Typed, not scanned: the "Manual" entry.
    if (auto* manual = d->findChild<QAbstractButton*>(QStringLiteral("TolvekRadioButton2"));
        manual && !manual->isChecked())
      manual->click();
    edit1->setText(caixa);
    tecla(d, edit1, Qt::Key_F9);
    razao->setText(numero);
    tecla(d, razao, Qt::Key_F5);
    if (d->isVisible()) d->close();
  };
}

// The supervisor's login: the password, Enter.
inline std::function<void(QWidget*)> Supervisor(const QString& senha) {
  return [senha](QWidget* login) {
    QLineEdit* s = campo<QLineEdit>(login, "Senha");
    if (!s) {
      login->close();
      return;
    }
    s->setText(senha);
    tecla(login, s, Qt::Key_Return);
  };
}

}  // namespace etiquetasplanta
