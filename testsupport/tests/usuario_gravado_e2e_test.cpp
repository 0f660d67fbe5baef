// Who wrote a row, at the label station of the demo plant on the station's
// own session (the data module's steps on the host's connection): the
// operator's roads through the screen, and every user column they record
// holds the operator's login, never the role its rights come from.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <vector>

#include "etiquetas_planta.h"
#include "labelstation.h"
#include "printersink.h"
#include "testsupport/plant.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testsupport::Plant;

// The login at the boning exit line with the operator's password; then the
// label screen's own steps, from its modal loop, the dialogs they bring up
// answered in order, and the screen closed.
bool NaTelaDeEtiquetas(Plant& plant, const std::function<void(QWidget* tela)>& passos,
                       const std::vector<std::function<void(QWidget*)>>& dialogos) {
  if (plant.open(QStringLiteral("Ex_F_ImpressaoEtiquetasLogin")).isEmpty()) return false;
  auto* linha = plant.find<QComboBox>(QStringLiteral("DBLookupComboBox2"));
  auto* senha = plant.find<QLineEdit>(QStringLiteral("Edit2"));
  if (!linha || !senha) return false;
  linha->setCurrentIndex(linha->findText(QStringLiteral("SAIDA PRODUCAO DESOSSA")));
  Q_EMIT linha->activated(linha->currentIndex());
  plant.answer([passos](QWidget* tela) {
    passos(tela);
    tela->close();
  });
  for (const auto& d : dialogos) plant.answer(d);
  senha->setFocus();
  if (!Plant::waitFor([&] { return senha->hasFocus(); })) return false;
  if (!plant.type(QStringLiteral("senha1"), true)) return false;
  return Plant::waitFor([&] { return !plant.find(QStringLiteral("F_ImpressaoEtiquetasLogin")); });
}

TEST(UsuarioGravado, CadaColunaDeUsuarioQueAEstacaoGravaGuardaOLogin) {
  struct Caso {
    const char* nome;
    // What the operator does from the module loaded; empty when all went.
    std::function<QString(Plant&)> caminho;
    // The user columns the road wrote, "|" between them.
    const char* quem;
    const char* esperado;
  } casos[] = {
      {"a box weighed and labelled",
       [](Plant& plant) {
         if (plant.open(QStringLiteral("Ex_F_ImpressaoEtiquetasLogin")).isEmpty())
           return QStringLiteral("no login");
         plant.answer(QStringLiteral("B_Producao"));
         demostation::Box box;
         box.password = QStringLiteral("senha1");
         demostation::Hands hands;
         testsupport::PlantScale& toledo = plant.scale(QStringLiteral("COM4"));
         hands.scan = [&](const QString& code) { return plant.scan(code); };
         hands.load = [&](double kg) { toledo.setWeight(kg); };
         hands.labels = [&] { return plant.printer().jobCount(); };
         return demostation::weighBox(box, hands);
       },
       "SELECT string_agg(usuario_criacao, '|') FROM kovar_pcp.lote_entrada "
       "WHERE nome_terminal = 'ETIQUETA01' AND id_lote_entrada <> 9001",
       "OPER1"},
      {"a second copy, then the box reversed",
       [](Plant& plant) {
         bool impressa = false;
         if (!NaTelaDeEtiquetas(
                 plant,
                 [&](QWidget* tela) {
                   etiquetasplanta::tecla(tela, tela, Qt::Key_F10);
                   impressa = Plant::waitFor([&] { return plant.printer().jobCount() >= 1; });
                   etiquetasplanta::tecla(tela, tela, Qt::Key_F11);
                 },
                 {etiquetasplanta::Supervisor(QStringLiteral("senha1")),
                  etiquetasplanta::InformaCaixa(QStringLiteral("019000001"), "Edit3", QStringLiteral("2")),
                  etiquetasplanta::InformaCaixa(QStringLiteral("019000001"), "edtMotivoEstorno",
                                                QStringLiteral("1"))}))
           return QStringLiteral("the label screen did not come and go");
         return impressa ? QString() : QStringLiteral("no copy printed");
       },
       "SELECT concat_ws('|', (SELECT string_agg(usuario_criacao, ',') FROM kovar_pcp.segunda_via), "
       "(SELECT usuario_estorno FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 9001))",
       "OPER1|OPER1"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Plant plant(QStringLiteral("ETIQUETA01"));
    etiquetasplanta::SemeiaSegundaVia(plant);
    plant.load(QStringLiteral("etiqmod"));
    const QString falha = c.caminho(plant);
    EXPECT_EQ(falha, QString()) << plant.dialogsText().toStdString();
    EXPECT_EQ(plant.value(QString::fromLatin1(c.quem)), QString::fromLatin1(c.esperado))
        << plant.dialogsText().toStdString();
    EXPECT_TRUE(plant.closeWindows());
  }
}

}  // namespace
