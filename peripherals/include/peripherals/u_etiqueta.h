#pragma once
// TEtiqueta: the one request every screen hands to the label service. A
// request starts all zero/False/empty/Unassigned/nil; a caller sets only what
// its use needs. The job works on its own copy, taken whole when it is
// created: strings, Variants, the slaughter lots and the rows of the
// internal-label and extra-parameter queries are values; the other object
// fields are non-owning references to the caller's objects, touched only on
// the caller's (GUI) thread.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

#include "db/database.h"
#include "rtl/variant.h"

class QProgressBar;
class QStatusBar;
class QWidget;
class QObject;

// One slaughter lot of the box and its pieces.
struct TLoteAbate {
  rtl::Variant idLoteAbate;
  rtl::Variant quantidadePeca;
};

// The rows of a caller's query, copied on the caller's thread when the
// request is built, so the job never reads a query that the screen re-opens
// while the job runs. ativo: the query was open when copied.
struct TLinhasConsulta {
  bool ativo = false;
  QStringList campos;                            // field names, as the query returns them
  std::vector<std::vector<rtl::Variant>> linhas;  // values, in field order

  // Copies every row of an open query (nothing of a closed one) and puts its
  // cursor back where it was. nullptr gives an inactive copy.
  static TLinhasConsulta copiar(db::Query* query);
  int RecordCount() const { return int(linhas.size()); }
  bool IsEmpty() const { return linhas.empty(); }
  // The value of a field (ignoring case) in a row; Unassigned when missing.
  rtl::Variant valor(int linha, const QString& campo) const;
};

struct TEtiqueta {
  QPointer<QProgressBar> BarraProgressao;  // 1
  QPointer<QStatusBar> BarraStatus;        // 2
  db::QueryPointer Q_Rastreabilidade;      // 3  GUI thread only; null once the screen is gone
  db::QueryPointer Q_Resumo;               // 4  GUI thread only; null once the screen is gone
  db::QueryPointer Q_BuscaPallet;          // 5  GUI thread only; null once the screen is gone
  db::QueryPointer Q_SaldoProducao;        // 6  GUI thread only; null once the screen is gone
  int iteracaoEtiquetas = 0;               // 7  the service's own
  bool geraLoteEntrada = false;            // 8
  bool geraProducaoAutomatica = false;     // 9
  bool validaTesteira = false;             // 10
  bool seta2ViaImpressa = false;           // 11
  rtl::Variant idMotivoSegundaVia;         // 12
  bool validaPcPrdRastreabilidade = false; // 13
  bool atualizaPrateleira = false;         // 14
  bool usaSpoolImpressora = false;         // 15
  bool imprimeTesteira = false;            // 16
  bool utilizaRendimento = false;          // 17
  bool OrdemProducaoGenerica = false;      // 18
  bool retornoValidacaoTesteira = false;   // 19 the service's own
  int qtdEtiquetas = 0;                    // 20 0 or negative counts as 1
  bool validaQtdMinima = false;            // 21
  int qtdPcMinima = 0;                     // 22
  bool validaQtdMaxima = false;            // 23
  int qtdPcMaxima = 0;                     // 24
  bool validaPesoMinimoMaximo = false;     // 25
  double pesoMinimo = 0;                   // 26
  double pesoMaximo = 0;                   // 27
  bool ImprimePallet = false;              // 28 not read by the service
  double PreEtiquetaID = 0;                // 29
  double PreEtiquetaQtdePecas = 0;         // 30
  QString PreEtiquetasLeitura;             // 31
  rtl::Variant idLoteEntradaGerado;        // 32 the service's own
  QString origemProcessoLinha;             // 33
  QString operacaoProcessoTela;            // 34
  double sequencialProduto = 0;            // 35
  QString codigoProduto;                   // 36
  QString unidadeMedidaProduto;            // 37
  QString tipoPrateleira;                  // 38
  QString portaImpressora;                 // 39
  int qtdPC = 0;                           // 40
  bool validaTara = false;                 // 41
  double tara = 0;                         // 42
  double taraEmbalagem = 0;                // 43
  double taraCaixa = 0;                    // 44
  bool validaPeso = false;                 // 45
  double pesoLiquido = 0;                  // 46
  double pesoBruto = 0;                    // 47
  rtl::DateTime dataProducao;              // 48
  rtl::DateTime dataImpressa;              // 49
  bool validarDataValidade = false;        // 50
  rtl::DateTime dataValidade;              // 51
  rtl::Variant dataAbate;                  // 52
  rtl::Variant dataCongelamento;           // 53
  rtl::Variant sexo;                       // 54
  int producao = 0;                        // 55
  int reimpressao = 0;                     // 56
  int reprocessamento = 0;                 // 57
  int reclassificacao = 0;                 // 58 not read by the service
  double tipoMovimento = 0;                // 59
  QString especieMovimento;                // 60
  QString numeroCaixa;                     // 61 "ISENTO" (any case): never numbered
  QString codigoSif;                       // 62
  double numeroLote = 0;                   // 63
  double idParametroLote = 0;              // 64
  rtl::Variant idLocalProducao;            // 65
  rtl::Variant tipoEmbalagem;              // 66
  rtl::Variant idOrdemVenda;               // 67
  rtl::Variant idTabelaPcp;                // 68
  rtl::Variant idItemTabelaPcp;            // 69
  rtl::Variant idLoteAnteriorRep;          // 70
  QString cracha;                          // 71
  rtl::Variant idCarcacaPesagem;           // 72
  rtl::Variant idLoteEntrada;              // 73
  int banda = 0;                           // 74
  double idLinhaProducao = 0;              // 75
  rtl::Variant codigoEmpresa;              // 76
  bool validaIdiomaProduto = false;        // 77
  rtl::Variant idIdioma;                   // 78
  double idLayoutImpressao = 0;            // 79
  double idLayoutImpressaoSecundaria = 0;  // 80 0 = none (whole part)
  bool imprimeCodigoFabricaCodBar = false; // 81
  QString codigoFabricaCodBar;             // 82
  QString sqlFixaImpressao;                // 83
  rtl::Variant codigoCliente;              // 84
  rtl::Variant codigoProdutoSimilar;       // 85
  rtl::Variant sequencialProdutoSimilar;   // 86
  rtl::Variant idPallet;                   // 87
  rtl::Variant idGancheira;                // 88
  short atualizaLoteAbate = 0;             // 89 1 = count slaughter lots
  QString nomeTerminal;                    // 90
  std::vector<TLoteAbate> listaLoteAbate;  // 91 the job's own copy; consumed as written
  double pesoPadraoReal = 0;               // 92
  bool utilizaProcessoProducao = false;    // 93
  double idProcesso = 0;                   // 94
  QString agruparProcesso;                 // 95
  QPointer<QWidget> pnlConfirmaPesagem;    // 96
  QPointer<QObject> TimerConfirmaPesagem;  // 97 not read by the service
  double qtdeVara = 0;                     // 98
  double idRecipienteIndustrial = 0;       // 99
  double taraTotalVara = 0;                // 100
  double pesoRecipiente = 0;               // 101
  TLinhasConsulta Q_EtiquetaInterna;       // 102 rows (field ID) copied from the caller's query
  QString rastreabilidade;                 // 103
  TLinhasConsulta Q_ParametrosAdicionais;  // 104 rows (parametro, valor); internal-label variant only
  bool etiquetaInterna = false;            // 105
  bool atualizarQuantidadeEtiquetasInternasImpressas = false;  // 106
  QString dataBaseName;                    // 107 blank: "data_base"
  bool setaImpressaoClassificacaoFinalRastreabilidade = false;  // 108
  QString codigoBarrasEtiquetaInterna;     // 109
  rtl::Variant idRecepcaoOrigem;           // 110
  rtl::Variant idRastreioOrigem;           // 111
  bool etiquetaRetornoMateriaPrima = false;  // 112
  double pesoRetornoMateriaPrima = 0;      // 113
  double qtdeEtiquetaRetorno = 0;          // 114

  // Not one of the request's fields: the caller's internal-label query. The
  // job copies its rows into Q_EtiquetaInterna when it is created (on the
  // caller's thread) and has it closed and re-opened on the caller's thread
  // once it has linked them. Never read by the job's own thread.
  db::QueryPointer Q_EtiquetaInternaTela;
};

// "ISENTO" in any case: the box is never numbered.
bool CaixaIsenta(const QString& numeroCaixa);
// A new box number for label `iteracao`: not exempt, and empty or label 2..n.
bool NumeraCaixa(const TEtiqueta& etq, int iteracao);
// The labels of a job: 0 or negative counts as 1.
int QuantidadeEtiquetasDoJob(const TEtiqueta& etq);

// What a job takes from its caller when it is created: the whole request,
// with the internal-label switches applied (etqInterna: the internal-label
// variant, one label, the requested count kept apart; otherwise the extra
// parameters, the counter update and the variant flag are cleared), and the
// database name of the job's queries (blank: "data_base"). The rows of
// Q_EtiquetaInternaTela are copied here unless the caller copied them already,
// so this runs on the caller's thread.
struct TCopiaJobEtiqueta {
  TEtiqueta etiqueta;
  int quantidadeEtiquetasInternas = 0;
  QString dataBaseNameThread;
};
TCopiaJobEtiqueta CopiarEtiquetaParaJob(const TEtiqueta& etq, bool etqInterna);
