/*
 * Lists the accounting inconsistencies in a grid and prints them as a paged report. One query
 * serves both: AbreInconsistencias opens it and hands it to the grid's model, and ImprimeRelatorio
 * opens it that way if nobody has. The report copies the rows to memory, measures them with the
 * printer's fonts, splits them into pages and only then draws, so the total of pages is known from
 * the first footer. The company and period in its heading are prepared in FormCreate.
 */
#include "frame/u_processarcontabilizacaoinconsistencia.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <vector>

#include "frame/u_kovar.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/guard.h"
#include "ui/label.h"

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// Ties a query field to its heading. The heading is UTF-8, so it must go through fromUtf8 to keep
// its accents.
struct Coluna {
  const char* campo;
  const char* titulo;
};
// The grid's columns, in order; DESCRICAO_ERRO (the full text) only prints.
constexpr std::array<Coluna, 6> kColunasGrade{{{"CODIGO_EMPRESA", "Empresa"},
                                                {"DATA", "Data"},
                                                {"CHAVE", "Chave"},
                                                {"ESPECIE", "Espécie"},
                                                {"DOCUMENTO", "Documento"},
                                                {"DESCRICAO", "Descrição"}}};

}  // namespace

// Headings are found by field name, ignoring case, so they do not depend on the order in which I.*
// brings the columns. A field outside the list gets the base model's heading.
QVariant TInconsistenciaModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole) {
    const QString campo = fieldName(section);
    for (const auto& c : kColunasGrade)
      if (campo.compare(QLatin1String(c.campo), Qt::CaseInsensitive) == 0) return QString::fromUtf8(c.titulo);
  }
  return ui::QueryModel::headerData(section, o, role);
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner), Q_Inconsistencia(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
  setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
  resize(780, 420);
  // DESCRICAO is the error text cut at 250 characters for the grid; the report prints the whole
  // DESCRICAO_ERRO.
  Q_Inconsistencia->add(QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"));
  Q_Inconsistencia->add(QStringLiteral("FROM KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO I"));
  Q_Inconsistencia->add(QStringLiteral("ORDER BY I.DATA, I.ESPECIE"));

  B_Imprime = barra_.botao(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                           QStringLiteral("Imprime a relação"), B_Sair);
  ui::on(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(B_Imprime); });

  auto* layout = new QVBoxLayout(clientArea());
  cxGrid1 = new QTableView(clientArea());
  cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
  cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  cxGrid1->horizontalHeader()->setStretchLastSection(true);
  cxGrid1DBTableView1 = new TInconsistenciaModel(cxGrid1);
  cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
  cxGrid1->setModel(cxGrid1DBTableView1);
  lblRodape = new ui::Label(clientArea());
  lblRodape->setObjectName(QStringLiteral("lblRodape"));
  layout->addWidget(cxGrid1, 1);
  layout->addWidget(lblRodape);
}

// The model is a child of the grid and outlives the members: the query is freed first, the child
// widgets later by the base class. The model must let go of the query before that.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
  cxGrid1DBTableView1->setQuery(nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
  TF_Single_Form5::FormCreate();
  // A company code of zero or less gives "<Todas>", and a code with no record gives an empty name.
  sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
  // The server's date fills both ends of the period, so the heading covers a single day.
  const QString hoje = rtl::DateToStr(DataHoraServidor());
  sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() { TF_Single_Form5::FormShow(); }

// Returns whether there is any row to show. The columns are hidden after setQuery because the
// model knows its fields only from the query.
bool TF_ProcessarContabilizacaoInconsistencia::AbreInconsistencias() {
  Q_Inconsistencia->Open();
  cxGrid1DBTableView1->setQuery(Q_Inconsistencia.get());
  for (int c = 0; c < cxGrid1DBTableView1->columnCount(); ++c)
    cxGrid1->setColumnHidden(
        c, cxGrid1DBTableView1->fieldName(c).compare(QLatin1String("DESCRICAO_ERRO"), Qt::CaseInsensitive) == 0);
  lblRodape->setText(QString::number(Q_Inconsistencia->RecordCount()));
  return !Q_Inconsistencia->IsEmpty();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
  // Tested before the QPrinter is made, so the user gets a clear message instead of a failed
  // print.
  if (QPrinterInfo::availablePrinterNames().isEmpty())
    throw rtl::Exception(QStringLiteral("Nenhuma impressora instalada nesta estação."));
  QPrinter impressora(QPrinter::HighResolution);  // the station's default printer
  ImprimeRelatorio(impressora);
}

// ---- the report ------------------------------------------------------------

void TF_ProcessarContabilizacaoInconsistencia::ImprimeRelatorio(QPrinter& printer) {
  // Printing works without the grid having been filled first.
  if (!Q_Inconsistencia->Active()) AbreInconsistencias();
  // campos, titulos and bordas go together by index, and bordas has one entry more, the right edge
  // of the last column. A new column needs all three, nColunas, and a look at the test for column
  // 1 below.
  static const char* const campos[] = {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"};
  static const char* const titulos[] = {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
  // Left edges as parts of the page's width; the description takes the rest.
  static const double bordas[] = {0.0, 0.09, 0.23, 0.38, 0.48, 0.62, 1.0};
  constexpr int nColunas = 6;

  std::vector<std::array<QString, nColunas>> linhas;
  // The grid's model uses this same query, so the current row is kept and set again after the
  // loop.
  const int atual = Q_Inconsistencia->RecNo();
  for (Q_Inconsistencia->First(); !Q_Inconsistencia->Eof(); Q_Inconsistencia->Next()) {
    std::array<QString, nColunas> l;
    for (int c = 0; c < nColunas; ++c) {
      const db::Field f = Q_Inconsistencia->FieldByName(QLatin1String(campos[c]));
      // Column 1 is DATA: a null date prints as blank, and the others use the field's own text.
      l[std::size_t(c)] = c == 1 ? (f.IsNull() ? QString() : rtl::DateTimeToStr(f.AsDateTime())) : f.AsString();
    }
    linhas.push_back(l);
  }
  if (atual > 0) Q_Inconsistencia->setRecNo(atual);

  printer.setDocName(TituloRelatorio());
  QPainter p;
  if (!p.begin(&printer)) throw rtl::Exception(QStringLiteral("Não foi possível iniciar a impressão do relatório."));

  QFont normal = p.font();
  normal.setPointSize(8);
  QFont negrito = normal;
  negrito.setBold(true);
  QFont titulo = normal;
  titulo.setPointSize(13);
  titulo.setBold(true);
  // Measured against the printer, not the screen; the heights must be in the same units the
  // painter draws in.
  const QFontMetrics mNormal(normal, &printer);
  const QFontMetrics mTitulo(titulo, &printer);

  const QRect pagina = printer.pageLayout().paintRectPixels(printer.resolution());
  const int largura = pagina.width();
  const int altura = pagina.height();
  const int folga = std::max(1, printer.resolution() / 50);  // half a millimetre
  const int linha = mNormal.lineSpacing();
  auto xDe = [&](int c) { return int(bordas[c] * largura); };
  // The cell is narrowed by folga on each side. For a width of 1000 and folga 10, column 1 runs
  // from 90 to 230 and its text gets x 100 and width 120.
  auto retCelula = [&](int c, int y, int h) { return QRect(xDe(c) + folga, y, xDe(c + 1) - xDe(c) - 2 * folga, h); };

  // Must equal what y advances in the page loop before the first row: title, two label lines,
  // heading line, half a line and two gaps. A change there needs the same change here, or rows run
  // into the footer.
  const int alturaCabecalho = mTitulo.lineSpacing() + 3 * linha + 2 * folga + linha / 2;
  const int alturaRodape = linha + 2 * folga;
  // At least one line, so that a very short page still has room for rows.
  const int corpo = std::max(linha, altura - alturaCabecalho - alturaRodape - linha / 2);

  // Row heights, then rows per page.
  std::vector<int> alturas;
  for (const auto& l : linhas) {
    int h = linha;
    // The tallest wrapped cell sets the row's height; the rectangle of 100000 leaves the text room
    // to wrap freely.
    for (int c = 0; c < nColunas; ++c)
      h = std::max(h, mNormal.boundingRect(retCelula(c, 0, 100000), Qt::TextWordWrap, l[std::size_t(c)]).height());
    // Capped at the page body, so no row asks for more than one page.
    alturas.push_back(std::min(h + folga, corpo));
  }
  std::vector<std::pair<std::size_t, std::size_t>> paginas;  // [first, last)
  std::size_t inicio = 0;
  int usado = 0;
  for (std::size_t i = 0; i < alturas.size(); ++i) {
    // With a body of 100 and rows of 40, 40 and 30, the third would reach 110: the page closes as
    // [0, 2) and the next starts at row 2. The test on i keeps a page from closing with no rows.
    if (usado + alturas[i] > corpo && i > inicio) {
      paginas.emplace_back(inicio, i);
      inicio = i;
      usado = 0;
    }
    usado += alturas[i];
  }
  // Closes the last page. With no rows it adds [0, 0), so the report still prints one page with
  // heading and footer.
  paginas.emplace_back(inicio, alturas.size());

  // Read once, so every page shows the same time of issue.
  const QString emissao = rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), rtl::Now());
  for (std::size_t pg = 0; pg < paginas.size(); ++pg) {
    // begin() already opened the first page.
    if (pg > 0) printer.newPage();
    int y = 0;
    p.setFont(titulo);
    p.drawText(QRect(0, y, largura, mTitulo.lineSpacing()), Qt::AlignHCenter | Qt::AlignVCenter, TituloRelatorio());
    y += mTitulo.lineSpacing() + folga;
    p.setFont(negrito);
    // One width for both labels, taken from the longer one, lines up the two values.
    const int rotulo = mNormal.horizontalAdvance(QStringLiteral("Período: ")) + 2 * folga;
    p.drawText(QRect(0, y, rotulo, linha), Qt::AlignLeft, QStringLiteral("Empresa:"));
    p.drawText(QRect(0, y + linha, rotulo, linha), Qt::AlignLeft, QStringLiteral("Período:"));
    p.setFont(normal);
    p.drawText(QRect(rotulo, y, largura - rotulo, linha), Qt::AlignLeft, sEmpresaContabil);
    p.drawText(QRect(rotulo, y + linha, largura - rotulo, linha), Qt::AlignLeft, sPeriodoContabil);
    y += 2 * linha + folga;
    p.setFont(negrito);
    for (int c = 0; c < nColunas; ++c) p.drawText(retCelula(c, y, linha), Qt::AlignLeft, QString::fromUtf8(titulos[c]));
    y += linha;
    p.drawLine(0, y, largura, y);
    y += linha / 2;
    p.setFont(normal);
    for (std::size_t i = paginas[pg].first; i < paginas[pg].second; ++i) {
      for (int c = 0; c < nColunas; ++c)
        p.drawText(retCelula(c, y, alturas[i]), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, linhas[i][std::size_t(c)]);
      // The same height the paging added up, which keeps the rows above the footer.
      y += alturas[i];
    }
    // Counted from the bottom of the page, so the footer stays in place on a page with few rows.
    const int yRodape = altura - alturaRodape;
    p.drawLine(0, yRodape, largura, yRodape);
    const QRect rodape(0, yRodape + folga, largura, linha);
    // The three footer texts share one rectangle and differ only in alignment.
    p.drawText(rodape, Qt::AlignLeft, NomeSistema());
    p.drawText(rodape, Qt::AlignHCenter, QStringLiteral("Emissão: ") + emissao);
    p.drawText(rodape, Qt::AlignRight,
               QStringLiteral("Página %1 de %2").arg(qulonglong(pg + 1)).arg(qulonglong(paginas.size())));
  }
  p.end();
}
