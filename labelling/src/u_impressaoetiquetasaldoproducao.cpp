// The production balance window: the order's planned, produced and missing
// quantity of the screen's product, per contract and customer, read again on
// every tick while the window shows.
#include "labelling/u_impressaoetiquetasaldoproducao.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QVBoxLayout>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetas.h"
#include "rtl/format.h"
#include "ui/label.h"
#include "ui/timer.h"

// Runs one aggregate query on a timer and copies its first row into display labels. Each tick
// closes the query, binds the order and product the label screen holds at that moment, reopens it
// and then fills the labels; with no screen, or while its Operacao is "RE", the query stays closed
// and the labels are filled from null values. The timer is created stopped, is started by FormShow
// and is stopped by closing, hiding and destruction.
TF_ImpressaoEtiquetaSaldoProducao* F_ImpressaoEtiquetaSaldoProducao = nullptr;

namespace {

// The label is a child of pai, so Qt deletes it with its parent and the form keeps only a plain
// pointer.
ui::Label* Valor(QWidget* pai, const QString& nome) {
  auto* l = new ui::Label(pai);
  l->setObjectName(nome);
  ui::setFontSize(l, 14);
  return l;
}

}  // namespace

// A null planned quantity counts as 0, so an item planned at null with 20 produced gives -20
// missing; overproduction likewise shows as a negative figure. Two items planned at 100 and 50
// with 30 and 20 produced give 150, 50 and 100. The left joins keep an order that has no contract
// or customer, with null texts in those columns. Both parameters must be bound before opening.
QString TF_ImpressaoEtiquetaSaldoProducao::TextoSaldoProducao() {
  // Produced per item first (boxes counted for "U", weight summed for the
  // others), then summed per order, contract and customer.
  return QStringLiteral(
      "SELECT /*+ rule*/ X.ID_TABELA_PCP,\n"
      "       CASE WHEN C.ID_CONTRATO IS NULL THEN NULL ELSE C.ID_CONTRATO || ' - ' || C.DESCRICAO END "
      "CONTRATO,\n"
      "       CASE WHEN CL.CODIGO_CLIENTE IS NULL THEN NULL\n"
      "            ELSE CL.CODIGO_CLIENTE || ' - ' || CL.RAZAO_SOCIAL END CLIENTE,\n"
      "       SUM(X.QUANTIDADE_PRODUZIR) QUANTIDADE_PRODUZIR,\n"
      "       SUM(X.QUANTIDADE_PRODUZIDA) QUANTIDADE_PRODUZIDA,\n"
      "       SUM(X.QUANTIDADE_PRODUZIR) - SUM(X.QUANTIDADE_PRODUZIDA) FALTA_PRODUZIR\n"
      "  FROM (SELECT T.ID_TABELA_PCP, T.ID_CONTRATO, NVL(I.QUANTIDADE_PRODUZIR, 0) QUANTIDADE_PRODUZIR,\n"
      "               CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN\n"
      "                      (SELECT COUNT(*) FROM KOVAR_PCP.LOTE_ENTRADA L\n"
      "                        WHERE L.PRODUCAO = 1 AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      "                          AND L.ID_TABELA_PCP = I.ID_TABELA_PCP\n"
      "                          AND L.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP)\n"
      "                    ELSE\n"
      "                      (SELECT NVL(SUM(L.PESO), 0) FROM KOVAR_PCP.LOTE_ENTRADA L\n"
      "                        WHERE L.PRODUCAO = 1 AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      "                          AND L.ID_TABELA_PCP = I.ID_TABELA_PCP\n"
      "                          AND L.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP)\n"
      "               END QUANTIDADE_PRODUZIDA\n"
      "          FROM KOVAR_PCP.TABELA_PCP T\n"
      "          JOIN KOVAR_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
      "         WHERE T.ID_TABELA_PCP = :id_tabela_pcp\n"
      "           AND I.SEQUENCIAL_PRODUTO = :sequencial_produto) X\n"
      "  LEFT JOIN KOVAR_PCP.CONTRATO C ON C.ID_CONTRATO = X.ID_CONTRATO\n"
      "  LEFT JOIN KOVAR_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
      " GROUP BY X.ID_TABELA_PCP, C.ID_CONTRATO, C.DESCRICAO, CL.CODIGO_CLIENTE, CL.RAZAO_SOCIAL");
}

// An empty value gives an empty text and not a formatted zero, so "no row" and "nothing produced
// yet" look different. A real 0 still shows with three decimals.
QString TF_ImpressaoEtiquetaSaldoProducao::FormataQuantidade(const rtl::Variant& valor) {
  if (valor.isEmpty()) return QString();
  return rtl::FormatFloat(QStringLiteral("###,###,###,##0.000"), valor.toDouble());
}

TF_ImpressaoEtiquetaSaldoProducao::TF_ImpressaoEtiquetaSaldoProducao(QWidget* owner)
    : ui::Form(owner), saldo_(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetaSaldoProducao"));
  setCaption(Caption());
  setPosition(Position::ScreenCenter);
  // A tool window over the screen; it never takes the screen's input away.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  // saldo_ owns the query; Q_SaldoProducao is a second, non-owning handle that is valid as long as
  // the form lives.
  Q_SaldoProducao = saldo_.get();
  // Set once here, because the ticks change only the parameter values and never the statement.
  Q_SaldoProducao->setSQL(TextoSaldoProducao());

  auto* layout = new QVBoxLayout(this);
  auto* dados = new QFormLayout;
  lblOrdem = Valor(this, QStringLiteral("lblOrdem"));
  lblContrato = Valor(this, QStringLiteral("lblContrato"));
  lblCliente = Valor(this, QStringLiteral("lblCliente"));
  lblEstimada = Valor(this, QStringLiteral("lblEstimada"));
  dados->addRow(QStringLiteral("Ordem de Produção"), lblOrdem);
  dados->addRow(QStringLiteral("Contrato"), lblContrato);
  dados->addRow(QStringLiteral("Cliente"), lblCliente);
  dados->addRow(QStringLiteral("Quantidade Estimada"), lblEstimada);
  layout->addLayout(dados);
  auto* produzida = new QGroupBox(QStringLiteral("Produzida"), this);
  lblProduzida = Valor(produzida, QStringLiteral("lblProduzida"));
  (new QVBoxLayout(produzida))->addWidget(lblProduzida);
  auto* falta = new QGroupBox(QStringLiteral("Falta Produzir"), this);
  lblFalta = Valor(falta, QStringLiteral("lblFalta"));
  (new QVBoxLayout(falta))->addWidget(lblFalta);
  layout->addWidget(produzida);
  layout->addWidget(falta);

  // The interval is in milliseconds, so the figures can lag about two seconds behind production.
  // The timer is switched off until FormShow, so no tick comes before the window is shown.
  TimerSaldo = new ui::Timer(this, 2000);
  TimerSaldo->setEnabled(false);
  TimerSaldo->setOnTimer([this] { TimerSaldoTimer(); });
}

// Stopped before the members go, because the tick handler captures this and uses the query that
// saldo_ owns.
TF_ImpressaoEtiquetaSaldoProducao::~TF_ImpressaoEtiquetaSaldoProducao() { TimerSaldo->setEnabled(false); }

// Only starts the timer; the labels are filled by a tick and not here.
void TF_ImpressaoEtiquetaSaldoProducao::FormShow() { TimerSaldo->setEnabled(true); }

void TF_ImpressaoEtiquetaSaldoProducao::FormClose() { TimerSaldo->setEnabled(false); }

// Covers the window being hidden without FormClose running. Only FormShow starts the timer again.
void TF_ImpressaoEtiquetaSaldoProducao::hideEvent(QHideEvent* e) {
  TimerSaldo->setEnabled(false);
  ui::Form::hideEvent(e);
}

void TF_ImpressaoEtiquetaSaldoProducao::TimerSaldoTimer() {
  TF_ImpressaoEtiquetas* tela = F_ImpressaoEtiquetas;
  db::Query& q = *Q_SaldoProducao;
  // Closed before the test below, so that when the query is not reopened MostraValores finds it
  // inactive and does not show the previous order's figures.
  q.Close();
  if (tela && tela->Operacao != QLatin1String("RE")) {
    // Bound afresh on each tick, so the window follows the screen when another order or product is
    // chosen there.
    q.ParamByName(QStringLiteral("id_tabela_pcp")).setValue(tela->Detalhe(QStringLiteral("ID_TABELA_PCP")));
    q.ParamByName(QStringLiteral("sequencial_produto"))
        .setValue(tela->Detalhe(QStringLiteral("SEQUENCIAL_PRODUTO")));
    q.Open();
  }
  // Runs whether or not the query was opened, which is what replaces the old figures when there is
  // nothing to show.
  MostraValores();
}

void TF_ImpressaoEtiquetaSaldoProducao::MostraValores() {
  db::Query& q = *Q_SaldoProducao;
  // Active is tested first because the query may have been left closed on this tick. Only the
  // first row is shown.
  const bool linha = q.Active() && !q.Eof();
  // Gives null for each field when there is no row, so the lines below need no test of their own.
  const auto campo = [&](const QString& nome) {
    return linha ? q.FieldByName(nome).AsVariant() : rtl::Variant::null();
  };
  lblOrdem->setText(campo(QStringLiteral("ID_TABELA_PCP")).toString());
  lblContrato->setText(campo(QStringLiteral("CONTRATO")).toString());
  lblCliente->setText(campo(QStringLiteral("CLIENTE")).toString());
  lblEstimada->setText(FormataQuantidade(campo(QStringLiteral("QUANTIDADE_PRODUZIR"))));
  lblProduzida->setText(FormataQuantidade(campo(QStringLiteral("QUANTIDADE_PRODUZIDA"))));
  lblFalta->setText(FormataQuantidade(campo(QStringLiteral("FALTA_PRODUZIR"))));
}
