// The product entry at the label screen as a boning login leaves it
// (origin "P"): F1, the code typed into the product and Enter. The
// entry's refusals with their exact texts, the question of a product
// outside the order and its answers, the internal labels a product change
// cancels, a whole portioned barcode confirmed by itself; the routines the
// weighing and the confirmation call: the item closed when its quantity is
// reached, the next order that has the product, the shelf flags.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "impressaoetiquetas_caixa_tela.h"
#include "impressaoetiquetas_lote.h"
#include "rtl/format.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;

class EntradaTela : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    LoteDoOperador(tdb(), 8, 11, QString(), QStringLiteral("PR"));  // no description
    // Beside 3001 (packaging 95, lot 10) order 410 makes 3003 (no
    // packaging), 3004 (its item's lot 11 has no description) and 3005 (no
    // standard weight allowed); every product has its barcode.
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_ven.produto SET permite_peso_padrao = 1 WHERE sequencial_produto = 950;
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, peso_liquido,
                               dias_validade, imprimir_etiqueta_producao, id_embalagem, permite_peso_padrao)
VALUES (952, 3003, 'SEM EMBALAGEM', 600, 10, 30, 1, NULL, 1),
       (953, 3004, 'LOTE SEM DESCRICAO', 600, 10, 30, 1, 95, 1),
       (954, 3005, 'SEM PESO PADRAO', 600, 10, 30, 1, 95, 0);
INSERT INTO kovar_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean)
VALUES (950, 1, '13', '7890000009501'), (952, 1, '13', '7890000009525'), (953, 1, '13', '7890000009532'),
       (954, 1, '13', '7890000009549');
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, prioridade_producao, tipo_unidade_medida,
                                       id_parametro_lote)
VALUES (43, 410, 952, 'A', 1000, 2, 'P', 7), (44, 410, 953, 'A', 1000, 3, 'P', 8),
       (45, 410, 954, 'A', 1000, 4, 'P', 7);
)SQL"));
  }

  void TearDown() override {
    ConfirmacaoCaixa::TearDown();
    tdb().exec(QStringLiteral(
        "UPDATE kovar_pcp.parametro_balanca SET terminal_sem_porta_serial = 0 WHERE id_parametro_balanca = 1;"
        "DELETE FROM kovar_rh.funcionario WHERE username = 'OPER1';"
        "UPDATE kovar_ven.produto SET tipo_peso_padrao = NULL;"
        "UPDATE kovar_pcp.linha_producao SET tipo_processo = 'D' WHERE id_linha_producao = 21;"
        "UPDATE kovar_pcp.tabela_pcp SET origem = 'P', situacao = 'A' WHERE id_tabela_pcp = 410;"
        "UPDATE kovar_pcp.item_tabela_pcp SET situacao = 'A', quantidade_produzir = 1000, tolerancia = NULL, "
        "tipo_unidade_medida = 'P';"
        "DELETE FROM kovar_pcp.item_prateleira; DELETE FROM kovar_pcp.prateleira;"
        "UPDATE kovar_pcp.parametros SET utiliza_estocagem_producao = NULL, utiliza_estocagem_miudos = "
        "NULL;"));
  }

  // The screen as the login shows it, production started with F1: the
  // product edit has the cursor.
  Tela* inicia() {
    Tela* t = abre();
    EXPECT_EQ(t->Origem, login_->v_origem == u"D" ? QStringLiteral("P") : t->Origem);
    linha21();
    login_->ComboBox1->setEditable(true);
    login_->ComboBox1->setEditText(QStringLiteral("ZEBRA"));
    QApplication::setActiveWindow(t);
    QApplication::processEvents();
    tecla(t, Qt::Key_F1);
    mostradas();
    EXPECT_EQ(QApplication::focusWidget(), t->Edit2);
    return t;
  }

  static void tecla(Tela* t, Qt::Key k) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && t->isAncestorOf(foco) ? foco : t, k);
    QApplication::processEvents();
  }

  // The code typed into the product and Enter; what showed, "kind: text".
  QStringList entra(Tela* t, const QString& codigo) {
    const size_t antes = scope_.shown().size();  // the answers queued stay
    t->Edit2->setFocus();
    QApplication::processEvents();
    t->Edit2->selectAll();
    QTest::keyClicks(t->Edit2, codigo);
    tecla(t, Qt::Key_Return);
    fimDosJobs();
    QApplication::setActiveWindow(t);  // back from the messages
    QApplication::processEvents();
    QStringList r;
    const std::vector<ui::seam::Shown> todas = scope_.shown();
    for (size_t i = antes; i < todas.size(); ++i) {
      r << todas[i].kind + QStringLiteral(": ") + todas[i].text;
      vistas_.push_back(todas[i]);
    }
    return r;
  }
  // The control with the cursor (while a message was up: the one it goes back to).
  QString foco() const {
    QWidget* f = QApplication::focusWidget();
    if (!f && tela_) f = tela_->focusWidget();
    return f ? f->objectName() : QStringLiteral("(none)");
  }

  std::vector<ui::seam::Shown> vistas_;
};

QString tela(const char* texto) {
  return QStringLiteral("TF_ImpressaoEtiquetasMensagem: ") + QString::fromUtf8(texto);
}
QString padrao(const QString& texto) { return QStringLiteral("TF_MensagemPadrao: ") + texto; }

// Each refusal in its own words and size, the focus back in the product.
TEST_F(EntradaTela, RecusasDaEntrada) {
  struct Caso {
    const char* nome;
    const char* antes;  // SQL run before the screen opens
    const char* codigo;
    QString texto;
    int tamanho;
    bool som;
    bool recusa;  // the entry stops there, the cursor kept in the product
  };
  const Caso casos[] = {
      {"no packaging", "", "3003", tela("Este produto não possui embalagem! Favor rever o cadastro!"), 13,
       false, false},
      {"lot without description", "", "3004",
       padrao(
           QStringLiteral("Parametro Lote Inválido!\rVerifique se a Descrição esta informada no Lote: 11")),
       18, true, true},
      {"station without serial port",
       "UPDATE kovar_pcp.parametro_balanca SET terminal_sem_porta_serial = 1 WHERE id_parametro_balanca = 1",
       "3005",
       tela("Este terminal está configurado para não usar porta serial. É necessário informar um produto que "
            "permita "
            "peso padrão!!!"),
       10, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    if (*c.antes) exec(QString::fromLatin1(c.antes));
    Tela* t = inicia();
    vistas_.clear();
    const QStringList vistas = entra(t, QString::fromLatin1(c.codigo));
    ASSERT_FALSE(vistas.isEmpty());
    EXPECT_EQ(vistas.front(), c.texto) << vistas.join(u'|').toStdString();
    EXPECT_EQ(vistas_.front().fontSize, c.tamanho);
    if (c.som) {
      EXPECT_FALSE(vistas_.front().sounds.isEmpty());
    }
    if (c.recusa) {
      EXPECT_EQ(foco(), QStringLiteral("Edit2"));
    } else {
      EXPECT_EQ(t->Label5->text(), QStringLiteral("SEM EMBALAGEM"));  // a warning: the entry goes on
    }
    EXPECT_EQ(caixas(), 0);
    fecha();
    exec(
        QStringLiteral("UPDATE kovar_pcp.parametro_balanca SET terminal_sem_porta_serial = 0 "
                       "WHERE id_parametro_balanca = 1"));
  }
}

// A hanging-meat ("T") login takes only products of the bone-in line.
TEST_F(EntradaTela, TendalRecusaProdutoDeOutraLinha) {
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.linha_producao SET tipo_processo = 'T' WHERE id_linha_producao = 21;"
                     "UPDATE kovar_pcp.tabela_pcp SET origem = 'T' WHERE id_tabela_pcp = 410;"
                     "UPDATE kovar_pcp.parametro_lote SET origem = 'T' WHERE id_parametro_lote = 7"));
  Tela* t = inicia();
  ASSERT_EQ(t->Origem, QStringLiteral("T"));
  const QStringList vistas = entra(t, QStringLiteral("3001"));
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_lote SET origem = 'P' WHERE id_parametro_lote = 7"));
  ASSERT_FALSE(vistas.isEmpty());
  EXPECT_EQ(vistas.front(), tela("Este Produto não pertence à Linha de Produto Carne com Osso!"));
  EXPECT_EQ(vistas_.front().fontSize, 11);
  EXPECT_EQ(foco(), QStringLiteral("Edit2"));
}

// A product the order search finds but whose details do not match the
// screen's origin: the question; No leaves the product to type again, Yes
// runs the entry for the next order that has it.
TEST_F(EntradaTela, ProdutoForaDaOrdemPerguntaSeSubstitui) {
  const QString pergunta = tela("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?");
  exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET origem = 'E' WHERE id_tabela_pcp = 410"));
  Tela* t = inicia();
  EXPECT_EQ(entra(t, QStringLiteral("3001")), QStringList{pergunta});
  EXPECT_EQ(vistas_.front().fontSize, 13);
  EXPECT_EQ(vistas_.front().buttons, (QStringList{QStringLiteral("&Sim"), QStringLiteral("&Não")}));
  EXPECT_TRUE(t->Label5->text().isEmpty());
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 0);
  EXPECT_FALSE(t->B_SaldoProducao->isEnabled());
  EXPECT_EQ(foco(), QStringLiteral("Edit2"));
  // Yes: the next order with the product (410 again) and the entry once
  // more for it, which finds nothing new to ask.
  vistas_.clear();
  ui::seam::answerNext(QStringLiteral("SpeedButton2"));
  t->codigo_produto_old.clear();
  const QStringList sim = entra(t, QStringLiteral("3001"));
  EXPECT_EQ(sim, QStringList{pergunta});
  EXPECT_DOUBLE_EQ(t->vIdTabelaPcP, 410);
  EXPECT_EQ(t->Edit2->text(), QStringLiteral("3001"));
}

// Internal labels read for the box: changing the product asks first; No
// keeps the product and its labels, Yes drops both the labels and the pieces.
TEST_F(EntradaTela, TrocarDeProdutoCancelaAsEtiquetasLidas) {
  const QString pergunta =
      QStringLiteral("MessageDlg: Essa operação cancela todas as etiqueta lidas, deseja continuar?");
  Tela* t = inicia();
  EXPECT_EQ(entra(t, QStringLiteral("3001")), QStringList());
  const auto le = [t] {
    t->etiquetaInterna = {TEtiquetaInterna{1, 3001, QStringLiteral("0000000041000030010001")}};
    t->qEtq->Close();
    t->qEtq->Open();
    t->qEtq->Append();
    t->qEtq->FieldByName(QStringLiteral("CODBAR_ETIQUETA"))
        .setAsString(QStringLiteral("0000000041000030010001"));
    t->qEtq->Post();
    t->TolvekSpinEdit1->setValue(1);
  };
  le();
  ui::seam::answerNext(ui::mrNo);
  EXPECT_EQ(entra(t, QStringLiteral("3003")), QStringList{pergunta});
  EXPECT_EQ(t->Edit2->text(), QStringLiteral("3001"));
  EXPECT_EQ(t->etiquetaInterna.size(), 1u);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 1);
  ui::seam::answerNext(ui::mrYes);
  const QStringList sim = entra(t, QStringLiteral("3005"));
  ASSERT_FALSE(sim.isEmpty());
  EXPECT_EQ(sim.front(), pergunta);
  EXPECT_TRUE(t->etiquetaInterna.empty());
  EXPECT_TRUE(t->qEtq->IsEmpty());
  EXPECT_EQ(t->Label5->text(), QStringLiteral("SEM PESO PADRAO"));
}

// A portioned barcode names the product, its pieces, net weight and
// production day: the standard weight switches on and shows the barcode's
// weights; F5 records the box with them. With automatic weighing ticked the
// next barcode's box is confirmed by itself. The entry is cleared each time.
TEST_F(EntradaTela, PorcionadoInteiroConfirmaACaixa) {
  exec(QStringLiteral("UPDATE kovar_ven.produto SET tipo_peso_padrao = 'A' WHERE sequencial_produto = 950"));
  exec(
      QStringLiteral("INSERT INTO kovar_rh.funcionario (nome, username, utiliza_peso_padrao) "
                     "VALUES ('OPERADOR', 'OPER1', 1)"));
  Tela* t = inicia();
  const QString hoje = rtl::FormatDateTime(QStringLiteral("ddmmyyyy"), DataHoraServidor());
  // 3001: 12.500 kg gross, 11.750 net, 4 pieces, made today; the rest ignored.
  EXPECT_EQ(entra(t, QStringLiteral("F00003001012500011750004") + hoje + QStringLiteral("XYZ")),
            QStringList());
  EXPECT_EQ(t->Label5->text(), QStringLiteral("PICANHA CX"));
  EXPECT_TRUE(t->CheckBox5->isChecked());
  EXPECT_FALSE(t->CheckBox5->isEnabled());
  EXPECT_TRUE(t->CheckBox2->isEnabled());
  EXPECT_EQ(t->lblPesoLiq->text(), QStringLiteral("11.750"));
  EXPECT_EQ(t->lblPesoBruto->text(), QStringLiteral("12.250"));  // the net weight and the box's tare
  EXPECT_EQ(t->lblTara->text(), QStringLiteral("0.500"));
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 4);
  EXPECT_FALSE(t->TolvekSpinEdit1->isEnabled());
  ASSERT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_EQ(caixas(), 0);
  tecla(t, Qt::Key_F5);
  fimDosJobs();
  EXPECT_EQ(mostradas(), QStringList());
  ASSERT_EQ(caixas(), 1);
  const QString colunas = QStringLiteral(
      "SELECT string_agg(concat_ws('|', sequencial_produto, peso, quantidade::int, id_item_tabela_pcp, "
      "data_producao::date = current_date), ' ' ORDER BY id_lote_entrada) FROM kovar_pcp.lote_entrada");
  EXPECT_EQ(valor(colunas), QStringLiteral("950|11.750|4|41|t"));
  // Its label printed, as the box was recorded.
  ASSERT_TRUE(sink_.waitForJobs(1));
  EXPECT_EQ(QString::fromLatin1(sink_.jobs()[0]).trimmed(),
            QStringLiteral("^XA^FD") +
                valor(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada")) +
                QStringLiteral("^FS^FD11.750^FS^FD4^FS^XZ"));
  EXPECT_TRUE(t->Edit2->text().isEmpty());
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 0);
  EXPECT_EQ(foco(), QStringLiteral("Edit2"));
  // The next barcode brings weights of its own: none of this box stays shown.
  EXPECT_EQ((QStringList{t->lblPesoBruto->text(), t->lblTara->text(), t->lblPesoLiq->text()}),
            (QStringList{"0.000", "0.000", "0.000"}));

  t->CheckBox2->click();
  ASSERT_TRUE(t->CheckBox2->isChecked());
  // (Enter takes the cursor on to the pieces, which the box just cleared;
  // where it lands is the focus rules' concern, not the box's.)
  entra(t, QStringLiteral("F00003001010000009500003") + hoje);
  EXPECT_EQ(valor(colunas), QStringLiteral("950|11.750|4|41|t 950|9.500|3|41|t"));
  EXPECT_TRUE(sink_.waitForJobs(2));
  EXPECT_TRUE(t->Edit2->text().isEmpty());
}

// After a weighing: the item closes once what its boxes of production hold
// reaches the plan (weight or box count by its unit); the order package runs
// every time and closes the order with its last item.
TEST_F(EntradaTela, QuantidadeProduzidaEncerraOItem) {
  struct Caso {
    const char* nome;
    const char* unidade;
    double planejado;
    std::vector<std::pair<double, int>> caixas;  // weight, production flag
    bool ultimoItem;
    const char* item;
    const char* ordem;
  };
  const Caso casos[] = {
      {"weight reached", "P", 100, {{60, 1}, {40, 1}}, false, "C", "A"},
      {"weight short", "P", 100, {{60, 1}, {39.9, 1}}, false, "A", "A"},
      {"not production", "P", 100, {{60, 1}, {40, 0}}, false, "A", "A"},
      {"boxes reached", "U", 2, {{1, 1}, {1, 1}}, false, "C", "A"},
      {"boxes short", "U", 3, {{1, 1}, {1, 1}, {1, 0}}, false, "A", "A"},
      {"last item", "P", 100, {{100, 1}}, true, "C", "C"},
      {"last item short", "P", 100, {{99.9, 1}}, true, "A", "A"},
  };
  int id = 900;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    tdb().exec(
        QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET situacao = '%1' WHERE id_item_tabela_pcp <> 41;"
                       "UPDATE kovar_pcp.item_tabela_pcp SET situacao = 'A', quantidade_produzir = %2, "
                       "tipo_unidade_medida = '%3' WHERE id_item_tabela_pcp = 41;"
                       "UPDATE kovar_pcp.tabela_pcp SET situacao = 'A', data_encerramento = NULL;"
                       "DELETE FROM kovar_pcp.lote_entrada")
            .arg(c.ultimoItem ? QStringLiteral("C") : QStringLiteral("A"))
            .arg(c.planejado)
            .arg(QLatin1String(c.unidade)));
    for (const auto& [peso, producao] : c.caixas)
      exec(QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, sequencial_produto, peso, "
                          "id_tabela_pcp, id_item_tabela_pcp, producao) VALUES (%1, 950, %2, 410, 41, %3)")
               .arg(++id)
               .arg(peso)
               .arg(producao));
    Tela* t = inicia();
    EXPECT_EQ(entra(t, QStringLiteral("3001")), QStringList());
    t->VerificaQuantidadeProduzida();
    EXPECT_EQ(
        valor(QStringLiteral("SELECT situacao FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 41")),
        QString::fromLatin1(c.item));
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM kovar_pcp.tabela_pcp WHERE id_tabela_pcp = 410")),
              QString::fromLatin1(c.ordem));
    fecha();
  }
  // Without a product nothing is read or closed.
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET situacao = 'A', quantidade_produzir = 1;"
                     "UPDATE kovar_pcp.tabela_pcp SET situacao = 'A', data_encerramento = NULL"));
  Tela* t = inicia();
  EXPECT_EQ(entra(t, QStringLiteral("3001")), QStringList());
  t->Edit2->clear();
  t->VerificaQuantidadeProduzida();
  EXPECT_EQ(
      valor(QStringLiteral("SELECT situacao FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 41")),
      QStringLiteral("A"));
}

// The next order that has the product, by its barcode or its code: with
// multiple labels the description only, otherwise the entry again; with none,
// multiple labels end with the product cleared and the text.
TEST_F(EntradaTela, ProximaOrdemComOProduto) {
  const QString encerrado = tela("Produto encerrado e não existente em outra Ordem de Produção!");
  Tela* t = inicia();
  EXPECT_EQ(entra(t, QStringLiteral("3001")), QStringList());
  const auto proxima = [this, t] {
    scope_.clear();
    t->LocalizaProximaOrdem();
    QStringList r;
    vistas_ = scope_.shown();
    for (const auto& s : vistas_) r << s.kind + QStringLiteral(": ") + s.text;
    scope_.clear();
    return r;
  };
  {
    SCOPED_TRACE("multiple labels, found by the barcode");
    t->replicar = 1;
    t->Label5->clear();
    t->vIdTabelaPcP = 0;
    t->Edit2->setText(QStringLiteral("7890000009501"));
    EXPECT_EQ(proxima(), QStringList());
    EXPECT_DOUBLE_EQ(t->vIdTabelaPcP, 410);
    EXPECT_EQ(t->Label5->text(), QStringLiteral("PICANHA CX"));
    EXPECT_EQ(t->Edit2->text(), QStringLiteral("7890000009501"));
  }
  {
    SCOPED_TRACE("found, the entry again");
    t->replicar = 0;
    t->Label5->clear();
    t->codigo_produto_old.clear();
    EXPECT_EQ(proxima(), QStringList());
    EXPECT_EQ(t->Edit2->text(), QStringLiteral("3001"));
    EXPECT_EQ(t->Label5->text(), QStringLiteral("PICANHA CX"));
  }
  {
    SCOPED_TRACE("multiple labels, details of another origin");
    exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET origem = 'E' WHERE id_tabela_pcp = 410"));
    t->replicar = 1;
    t->LedConfirma->setActive(true);
    EXPECT_EQ(proxima(), QStringList{encerrado});
    EXPECT_EQ(vistas_.front().fontSize, 11);
    EXPECT_FALSE(t->LedConfirma->Active());
    exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET origem = 'P' WHERE id_tabela_pcp = 410"));
  }
  exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 41"));
  {
    SCOPED_TRACE("none, single labels");
    t->replicar = 0;
    t->Edit2->setText(QStringLiteral("3001"));
    EXPECT_EQ(proxima(), QStringList());
    EXPECT_EQ(t->Edit2->text(), QStringLiteral("3001"));
  }
  {
    SCOPED_TRACE("none, multiple labels");
    t->replicar = 1;
    t->multiplas_etiquetas = true;
    t->LedConfirma->setActive(true);
    t->lblPesoLiq->setText(QStringLiteral("12.000"));
    EXPECT_EQ(proxima(), QStringList{encerrado});
    EXPECT_TRUE(t->Edit2->text().isEmpty());
    EXPECT_TRUE(t->Label5->text().isEmpty());
    EXPECT_EQ(t->TolvekSpinEdit1->value(), 0);
    EXPECT_EQ(t->lblPesoBruto->text(), QStringLiteral("0.000"));
    EXPECT_EQ(t->lblTara->text(), QStringLiteral("0.000"));
    EXPECT_EQ(t->lblPesoLiq->text(), QStringLiteral("0.000"));
    EXPECT_FALSE(t->LedConfirma->Active());
    EXPECT_EQ(foco(), QStringLiteral("Edit2"));
  }
}

// The shelf flags the confirmation passes on: by the login's origin and
// its storage switch, only for a product with shelf slots; "P" while one is
// free, "A" when all are taken.
TEST_F(EntradaTela, PrateleiraDoProduto) {
  struct Caso {
    const char* nome;
    const char* origem;
    int producao, miudos;
    int slots, ocupados;
    bool controla;
    const char* tipo;
  };
  const Caso casos[] = {
      {"boning, a free slot", "D", 1, 0, 2, 1, true, "P"},
      {"sausages, all taken", "E", 1, 0, 2, 2, true, "A"},
      {"boning, no slots", "D", 1, 0, 0, 0, false, ""},
      {"boning, storage off", "D", 0, 1, 2, 0, false, ""},
      {"offal", "M", 0, 1, 1, 0, true, "P"},
      {"offal, its storage off", "M", 1, 0, 1, 0, false, ""},
      {"industrialised", "I", 1, 1, 1, 0, false, ""},
  };
  Tela* t = inicia();
  EXPECT_EQ(entra(t, QStringLiteral("3001")), QStringList());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    tdb().exec(
        QStringLiteral("DELETE FROM kovar_pcp.item_prateleira; DELETE FROM kovar_pcp.prateleira;"
                       "DELETE FROM kovar_pcp.lote_entrada;"
                       "UPDATE kovar_pcp.parametros SET utiliza_estocagem_producao = %1, "
                       "utiliza_estocagem_miudos = %2;"
                       "INSERT INTO kovar_pcp.prateleira (id_prateleira, sequencial_produto, corredor, "
                       "numero_prateleira) VALUES (1, 950, 1, 1)")
            .arg(c.producao)
            .arg(c.miudos));
    for (int i = 1; i <= c.slots; ++i) {
      if (i <= c.ocupados)
        exec(QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, sequencial_produto, peso) "
                            "VALUES (%1, 950, 10)")
                 .arg(800 + i));
      exec(QStringLiteral("INSERT INTO kovar_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, "
                          "id_lote_entrada) VALUES (%1, 1, %1, %2)")
               .arg(i)
               .arg(i <= c.ocupados ? QString::number(800 + i) : QStringLiteral("NULL")));
    }
    t->AbreParametros();
    login_->v_origem = QString::fromLatin1(c.origem);
    t->tipo_prateleira.clear();
    t->controla_prateleira = !c.controla;
    t->VerificaPrateleira();
    EXPECT_EQ(t->controla_prateleira, c.controla);
    EXPECT_EQ(t->tipo_prateleira, QString::fromLatin1(c.tipo));
  }
}

}  // namespace
