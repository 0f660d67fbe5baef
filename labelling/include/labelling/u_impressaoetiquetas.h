#pragma once
// The production exit label screen, "Saída da Produção": the operator weighs
// finished boxes and prints their labels. The login creates it with itself as
// owner, shows it modally and frees it.
//
// One class holds the screen's state, its controls and every routine; the
// routines are split by concern across u_impressaoetiquetas*.cpp, one file per
// marked block below. A concern adds its members to its own block.
#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "frame/c_form5.h"
#include "labelling/u_impressaoetiquetas_entrada.h"  // TEtiquetaPorcionado
#include "labelling/u_impressaoetiquetas_leitura.h"
#include "peripherals/u_etiqueta.h"  // TLinhasConsulta
#include "peripherals/u_parametrizacaoperiferico.h"
#include "peripherals/u_rotinabalanca.h"
#include "rtl/datetime.h"
#include "rtl/variant.h"
#include "ui/clientdataset.h"
#include "ui/clientgrid.h"
#include "ui/dateedit.h"
#include "ui/dbgrid.h"
#include "ui/led.h"
#include "ui/lookupcombo.h"
#include "ui/numedit.h"
#include "ui/spinedit.h"
#include "ui/style.h"
#include "ui/timer.h"

namespace db {
class Query;
class ReadScope;
}  // namespace db
namespace devices {
class ClientSocket;
class DataPacket;
class SerialPort;
}  // namespace devices

class TF_ImpressaoEtiquetasLogin;
class TF_ImpressaoEtiquetasMensagem;
class TF_MensagemPadrao;
class TF_ImpressaoEtiquetasTara;
class TF_ImpressaoEtiquetaSaldoProducao;
class TF_ImpressaoEtiquetaQuantidade;
class TF_ControleParadaProducao;
class TGeraEtiquetaTesteira;

// One internal label read for the box.
struct TEtiquetaInterna {
  double ID = 0;
  double CODIGO_PRODUTO = 0;
  QString CODIGO_BARRA;
};

// Sort order of the products grid; the names are also those of the optional
// sort blocks of the balance query.
enum class TOrdemProdutosProcesso { DESCRICAO = 0, CODIGO_PRODUTO = 1, MAIS_PRODUZIDO = 2 };

class TF_ImpressaoEtiquetas : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetas(QWidget* owner = nullptr);
  ~TF_ImpressaoEtiquetas() override;

  // The login that owns the screen (null when made without one); the screen
  // reads the login's line, process, rights and origin live.
  TF_ImpressaoEtiquetasLogin* Login() const;

  // ---- screen state
  QString Operacao;  // "PR", "RE", "RP"
  QString Origem;    // sector letter of the queries
  bool producao = false;
  bool reimpressao = false;
  bool reprocessa = false;
  bool reclassifica = false;
  bool segunda_via = false;
  bool ultima_etiqueta = false;
  bool Estorno = false;
  bool layout_padrao = true;
  double layout_impressao = 0;
  bool pesagemAtiva = false;
  bool Nova_Pesagem = false;
  int replicar = 0;
  bool multiplas_etiquetas = false;
  bool AbortaProcesso = false;
  QString codigo_produto_new;
  QString codigo_produto_old;
  QString codigo_produto_new_pecas;
  QString codigo_produto_old_pecas;
  QString id_item_tabela_pcp_new;
  QString id_item_tabela_pcp_old;
  QString id_tabela_pcp_new;
  QString id_tabela_pcp_old;
  double vIdTabelaPcP = -1;
  double generica = 1;
  double peso_minimo = 0;
  double peso_maximo = 0;
  double idioma_padrao = 0;
  double idioma = 0;
  bool vProdutoExigeLeituraEtiqueta = false;
  QString codigoProtudoEtiquetaInterna;
  QString codigoProtudoEtiquetaInternaOLD;
  std::vector<TEtiquetaInterna> etiquetaInterna;
  bool leituraEtiquetaPorcionado = false;
  TEtiquetaPorcionado etiquetaPorcionado;
  QString codigoEAN13Lido;
  QString codigoEAN13LidoOld;
  bool v_lerQRCODE = false;
  bool v_utilizaQRCODE = false;
  bool vUtilizaPrePesagem = false;
  bool utilizaControlePC = false;
  bool DataProducaoDataAbate = false;
  QString numero_caixa;
  // Tare parts (kg; vUtilizaEmbalagemPlastica 1 = on).
  double p_tara = 0;
  double tara_embalagem = 0;
  double peso_embalagem_externa = 0;
  double peso_embalagem_agregado = 0;
  double taraAgregada = 0;
  double vUtilizaEmbalagemPlastica = 0;
  double p_pesoCarretilha = 0;
  double p_pesoGancheira = 0;
  double vtaraVara = 0;
  double vTaraTotalRecipiente = 0;
  double vTaraTotalVara = 0;
  double Peso_Gravar = 0;
  double vPesoPadraoReal = 0;
  double p_quantidade = 0;
  rtl::DateTime p_data;
  rtl::Variant data_producao;
  // Scale reading state.
  double nPeso = 0;
  double nPeso1 = 1;
  double nPeso2 = 2;
  double nPeso3 = 3;
  double npeso4 = 4;
  bool ler_peso = false;
  double ligou = 0;
  int contador = 0;
  int contador1 = 0;
  int contador2 = 0;
  int habilita_botao = 0;
  int contador_botao = 0;
  bool Gravou = false;
  bool verifica_tara = false;
  QString Linha;
  // Lot in force.
  bool validaPesoMinimoMaximo = false;
  double valida_qtde_peca = 0;
  double loteSobra = 0;
  double parametro_lote = 0;
  QString operacao_lote;
  double id_lote_anterior = 0;
  bool gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
  QString sqlBuscaLote;
  QString sqlBuscaLoteOP;
  double tipo_movimento = 0;
  QString v_especieMovimento;
  QString v_especieReprocessamento;
  QString v_especieReclassificacao;
  rtl::Variant utiliza_rendimento;
  bool v_permite_data_abate_impres_etq = false;
  bool v_imprime_data_abate_reprocesso = false;
  bool data_etiqueta_informada_op = false;
  bool permite_alterar_data_impressa = false;
  bool vHabilitado_UE = false;
  QString vEmpresaEtiqueta;
  bool controla_prateleira = false;
  QString tipo_prateleira;
  QString clausula_in;
  TParametrizacaoPeriferico parametroPeriferico;  // the chosen scale's
  bool parametrizado = false;
  std::unique_ptr<peripherals::TBalanca> objBalanca;
  // One port component per scale port of the station (they belong to the
  // login); the list is the screen's.
  std::vector<QObject*> FListaDeBalanca;
  QString nomeTerminal;
  int teclaPressionada = 0;
  // Pre-labels.
  double vPreEtiquetasID = 0;
  double vPreEtiquetasQtdePecas = 0;
  QString vPreEtiquetasEtiqueta;
  bool vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
  bool vContinuar = false;
  std::shared_ptr<TGeraEtiquetaTesteira> v_gera_etiqueta;
  bool validou = false;
  int qtdePecaLoteOld = 0;
  bool vControlaPecaRstDs = false;
  QString DadosEntrada;

  // ---- kept forms and objects
  TF_ImpressaoEtiquetasTara* F_Tara = nullptr;
  TF_ImpressaoEtiquetaSaldoProducao* F_SaldoProducao = nullptr;
  TF_ImpressaoEtiquetaQuantidade* F_Quantidade = nullptr;
  TF_MensagemPadrao* F_MensagemPadrao = nullptr;
  TF_ImpressaoEtiquetasMensagem* F_Mensagem = nullptr;  // the screen message box
  TF_ControleParadaProducao* F_ControleParada = nullptr;

  // ---- peripherals (the screen's; the ports of FListaDeBalanca are the
  // login's)
  devices::SerialPort* ComPortBalanca;
  devices::DataPacket* ComDataPacketBalanca;
  devices::ClientSocket* ssClientBalanca;
  devices::SerialPort* ComPortLeitor;
  devices::DataPacket* DataPacketLeitor;

  // ---- controls
  // Tool bar.
  QToolButton* B_Producao;
  QToolButton* btnProduto;
  QToolButton* B_UltimaEtiqueta;
  QToolButton* B_SegundaVia;
  QToolButton* B_Estorno;
  QToolButton* b_EstornaUltimaEtiqueta;
  QToolButton* B_Tara;
  QToolButton* B_Lote;
  QToolButton* B_Reprocessamento;
  QToolButton* B_SaldoProducao;
  QToolButton* btnCarregarGRF;
  QToolButton* btnLerPreEtiqueta;
  QToolButton* btnEtqPallet;
  ui::Panel* pnlParar;
  QPushButton* b_parar;
  // Product, pieces, dates.
  ui::Panel* Panel3;
  ui::Panel* pnlProduto;
  QLineEdit* Edit2;
  QPushButton* SpeedButton1;
  ui::SpinEdit* TolvekSpinEdit1;
  ui::DateEdit* TolvekDateTimeEdit1;
  QCheckBox* Checkbox_Data;
  QCheckBox* cbDataFixa;
  QLabel* lblDataImpressao;
  QLabel* lblFixar;
  ui::Panel* pnlDataAbate;
  ui::DateEdit* cxDataAbateRep;
  // Line, process, scale, order.
  ui::Panel* pnlLinha;
  ui::LookupCombo* DBLookupComboBox2;
  ui::Panel* pnlProcesso;
  ui::LookupCombo* cmbProcessoDetalhe;
  QLabel* lblBalanca;
  ui::LookupCombo* cmbBalanca;
  ui::Led* StatusBalanca;
  ui::LookupCombo* cmbPrioridadeOP;
  ui::Panel* pnlEtiqueta;
  QLineEdit* edtEtiqueta;
  // Display.
  QLabel* Label22;  // lot number
  QLabel* Label16;  // lot description
  QLabel* Label14;  // user
  QLabel* Label15;  // sector
  QLabel* Label5;   // product description
  QLabel* lblPesoBruto;
  QLabel* lblTara;
  QLabel* lblPesoLiq;
  // Standard weight and confirmation (the weights with them: PnlPesos).
  ui::Panel* PnlPesos;
  QCheckBox* CheckBox5;
  QCheckBox* cbPesoPadraoVariavel;
  ui::TNumEdit* ndtPesoPadrao;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox1;
  QPushButton* BitBtn3;
  ui::Led* LedConfirma;
  QCheckBox* b_Liga;
  // Tares.
  QGroupBox* GroupBox2;
  ui::Panel* pnlTaraRecipienteIndustrial;
  ui::LookupCombo* cmbRecipienteIndustrial;
  QLineEdit* edtVaras;
  ui::Panel* pnlOutrasTaras;
  QGroupBox* gbRastreabilidadePc;
  // Summary, lots, pallet, products.
  ui::Panel* PnlResumo;
  ui::DBGrid* DBCtrlGrid1;
  ui::Panel* pnlResumoLote;
  ui::Panel* pnlLoteAbate;
  ui::Panel* PnlPallet;
  QPushButton* b_pallet;
  QPushButton* b_reabrirpallet;
  ui::Panel* pnlProdutosProcessos;
  QComboBox* cmbItens;
  QComboBox* cmbClassificar;
  ui::DBGrid* ctrlProdutos;
  QProgressBar* cxDBProgressBarProducao;
  QLabel* txtPercentual;
  ui::Panel* pnlEtiquetaExpedida;
  QLabel* lblConfirmaPesagem;
  // Timers.
  ui::Timer* TimerEtiquetaLida;
  ui::Timer* Timer1;
  ui::Timer* Timer2;
  ui::Timer* TimerLeitorUSB;

  // ---- queries (each concern sets the texts of its own)
  db::Query* Q_Parametros;
  db::Query* qryBalanca;
  db::Query* Q_ListaBalanca;
  db::Query* Q_OrdemProducao;
  db::Query* Q_Prioridade_OP;
  db::Query* Q_OrdemProducaoDefault;
  db::Query* Q_DetalhesProduto;
  db::Query* Q_CodigoBarra;
  db::Query* Q_BuscaOP;
  db::Query* Q_SaldoProducao;
  db::Query* Q_Resumo;
  db::Query* Q_BuscaLote;
  db::Query* Q_BuscaLoteOP;
  db::Query* Q_ParametroLote;
  db::Query* Q_Tara;
  db::Query* Q_ParametroNumeroEtiqueta;
  db::Query* Q_CarneComOsso;
  db::Query* Q_Layout;
  db::Query* Q_Layout_Ordem;
  db::Query* Q_ValidaLote;
  db::Query* Q_Produto;
  db::Query* Q_Arquivos;
  db::Query* Q_Campos;
  db::Query* Q_UltimaEtiqueta;
  db::Query* Q_Layout_Secundario;
  db::Query* Q_Processo;  // the login's process on the login's line
  db::Query* Q_QTDE_PROD;
  db::Query* Q_InsereProducao_Automatica;
  db::Query* Q_VerificaPrateleira;
  db::Query* Q_PrateleiraProduto;
  db::Query* Q_AtualizaPrateleira;
  db::Query* Q_Rastreabilidade;
  db::Query* Q_ParamRendimento;
  db::Query* Q_Funcionario;
  db::Query* Q_ResumoLote;
  db::Query* Q_LoteAbateOrdemProducao;
  db::Query* Q_UltimoLoteInformado;
  db::Query* Q_BuscaPallet;
  db::Query* Q_BuscaPalletAnterior;
  db::Query* Q_LayoutPallet;
  db::Query* Q_GRF;
  db::Query* Q_CarregaGRF;
  db::Query* Q_RecipienteIndustrial;
  db::Query* Q_ParametoCodigoBarras;
  db::Query* Q_SQL;
  db::Query* Q_SQL2;
  db::Query* Q_Aux;

  // --- creation, show, close, keys
  void FormCreate() override;
  void FormDestroy() override;
  void Habilita_Desabilita_Botoes(bool situacao);
  void ConectaLeitor();
  void AjustaSeparadoresDecimais();
  static QString RetornaValor(const QString& cIni, const QString& cFim, const QString& sS);
  static bool TestaReal(const QString& Linha);
  static bool ExisteParametro(db::Query* Query, const QString& Parametro);
  void B_SaldoProducaoClick(QObject* Sender);
  void btnCarregarGRFClick(QObject* Sender);
  void btnProdutoClick(QObject* Sender);
  void CheckBox1Click(QObject* Sender);
  void TimerEtiquetaLidaTimer();
  void b_pararClick(QObject* Sender);
  void Q_ParametrosAfterOpen();
  void Q_TaraAfterOpen();
  void Q_ResumoAfterOpen();
  // The operator's reversal right of the login ("T" all, "U" the last label).
  QString TipoPermissaoEstorno() const;
  // B_Estorno for "T", b_EstornaUltimaEtiqueta for "T" or "U".
  void AplicaDireitosEstorno();
  // Sector label and query origin of the login's origin; the buttons of
  // the five sectors. At show the production button gets its caption back;
  // at a line change only "E" renames it.
  void AjustaSetor(bool trocaDeLinha);
  // The station's scales for the company (the default first), the chosen
  // scale's peripherals, the reader and the scale list.
  void CarregaBalancas(int codigoEmpresa);
  // The standard-weight permission of the connected user.
  void AjustaPesoPadraoUsuario();
  // The line's factory code and the company's box-number parameters; a
  // missing code the company prints stops the caller silently.
  void AbreParametroNumeroEtiqueta();
  // Rows the products grid shows (its height div 50, less one).
  int LinhasProdutos() const { return linhasProdutos_; }
  // The shows' texts.
  static QString TextoSemEspecieProducao();
  static QString TextoSemBalancas();
  static QString TextoSemCodigoFabrica();
  static QString FormatoPeso() { return QStringLiteral("###,###,###,##0.000"); }

  // --- line and process
  void DBLookupComboBox2Enter();
  void cmbProcessoDetalheEnter();
  void DBLookupComboBox2CloseUp();
  void cmbProcessoDetalheCloseUp();
  // The order candidates of the current product read again from scratch
  // (key 9 emptied, the order combo cleared and disabled).
  void EsqueceOrdens();
  // The login's origin from the line and the automatic weighing switch of
  // its sector (not with a scale that weighs on command).
  void PesagemAutomaticaDaLinha();
  // The modes, entries and weighing of a fresh production start.
  void ReiniciaProducao();

  // --- product
  void Edit2Enter();
  void Edit2Change();
  void Edit2KeyDown(int& Key, Qt::KeyboardModifiers Shift);
  void Edit2KeyPress(QChar& Key);
  bool Edit2Exit();
  void SpeedButton1Click(QObject* Sender);
  bool edtEtiquetaExit();
  void AjustaPainelLoteAbate();
  // The login's session as the entry reads it: a column of its current line
  // row, its process (Null without one), its origin letter, whether it has a
  // scale file.
  rtl::Variant LinhaLogin(const QString& coluna) const;
  rtl::Variant ProcessoLogin() const;
  QString OrigemLogin() const;
  bool TemArquivoBalanca() const;
  // A column of the query's current row; Null when it is closed, empty or
  // has no such column.
  static rtl::Variant CampoDe(const db::Query* q, const QString& coluna);
  static double NumeroDe(const rtl::Variant& v);
  rtl::Variant Detalhe(const QString& coluna) const;  // of Q_DetalhesProduto
  void AbreDetalhesProduto(const rtl::Variant& ordem, const rtl::Variant& item, const QString& codigoProduto);
  // The screen's message box with Label1's text and the OK button, or with
  // Yes and No (the answer: mrYes, mrNo); cor: Panel1's text colour.
  int MensagemTelaVariante(const QString& texto, int tamanhoFonte, const QString& rotulo, bool pergunta,
                           const QColor& cor = QColor());
  // Pieces read-only (grey) or editable.
  void PecasEditaveis(bool editavel);
  // A refused product: polling off, the message, the lot labels emptied,
  // the focus back in Edit2 and the last product forgotten.
  void RecusaProduto(const QString& texto, int tamanhoFonte);
  bool ProdutoEncontrado();
  QLabel* Label17 = nullptr;

  // --- tare, standard weight, dates, lot, layout
  void Atualiza_Tara();
  void B_TaraClick(QObject* Sender);
  void ConfiguraPesoPadrao(bool daEntradaProduto);
  void CheckBox5Click(QObject* Sender);
  // False when the standard weight was refused (the switch went off).
  bool AtualizaPesoPadrao();
  double BuscaPesoLiquidoProduto(const QString& codigoProduto);
  // The product's net weight; nothing when it cannot be read or is not
  // above zero.
  std::optional<double> PesoLiquidoProduto(const QString& codigoProduto);
  void ndtPesoPadraoEnter();
  bool ndtPesoPadraoExit();
  void AtualizaDataProducao();
  void ConfiguraDataImpressao();
  void AbreRastreabilidade(const QString& codigo_produto, double id_item_tabela_pcp);
  void Checkbox_DataClick(QObject* Sender);
  void TolvekDateTimeEdit1PropertiesChange();
  bool TolvekDateTimeEdit1Exit();
  void TolvekSpinEdit1Change();
  void TolvekSpinEdit1Enter();
  void B_LoteClick(QObject* Sender);
  double BuscaLayoutImpressao();
  void lblDataImpressaoClick(QObject* Sender);
  void lblFixarClick(QObject* Sender);
  // The origin's automatic weighing into CheckBox2 (none for other origins).
  void AplicaAutomaticaDaOrigem();
  void LimpaBufferBalanca();  // the scale port's, when connected
  QLabel* lblCarretilha = nullptr;
  QLabel* lblGancheira = nullptr;
  // The piece traceability panel: produced, left, total and group pieces.
  QLabel* lblPcProduzidas = nullptr;
  QLabel* lblPcRestante = nullptr;
  QLabel* lblPcTotais = nullptr;
  QLabel* lblPcProduzidasGrupo = nullptr;
  void MostraRastreabilidade();

  // --- order, lot, summary
  void LocalizaOrdemProducao(const QString& codigo_produto);
  void LocalizaProximaOrdem();
  void VerificaQuantidadeProduzida();
  void BuscaLote();
  void ValidaNumeroLote();
  void VerificaPrateleira();
  void BuscaResumoProducao(const QString& NomeUser, double vIdOp);
  void atualizarGridProdutosProcessos(double idTabelaPcp, double idProcessoProducao,
                                      double filtraMinhaEstacao, const QString& vNomeTerminal,
                                      TOrdemProdutosProcesso ordenacao);
  void cmbPrioridadeOPEnter();
  void cmbPrioridadeOPClick(QObject* Sender);
  void cmbPrioridadeOPCloseUp();
  void ctrlProdutosClick(QObject* Sender);
  void cmbItensCloseUp();
  void cmbClassificarCloseUp();
  double OrdemAtual() const;  // order id of Q_OrdemProducao's row, 0 when none
  // The products grid for the current order, the login's process and the
  // filter and sort combos.
  void AtualizaGradeProdutos();
  void AbreParametros();  // Q_Parametros for the login's company

  // --- scale reading
  void ComDataPacketBalancaPacket(const QString& Str);
  void ssClientBalancaRead();
  void ssClientBalancaError(int& codigoErro);
  void LeituraLider(const QString& vString);
  void LeituraToledo(const QString& vString);
  void LeituraLibraTek(const QString& vString);
  void LeituraDigitron(const QString& vString);
  void LeituraGenerica(const QString& vString);
  void ConfiguraBalanca();
  void CriaListaBalancas();
  void AjustaComboBalanca();
  QObject* BalancaDaLista(int Index) const;
  void SelecionaBalanca(TParametrizacaoPeriferico& parametros);
  void cmbBalancaClick(QObject* Sender);
  void Timer1Timer();
  void Timer2Timer();
  void Liga();
  void Desliga();
  void PesagemAceita();
  bool PesoPadraoAutomatico();
  void DataPacketLeitorPacket(const QString& Str);
  void TrataCodigoLido();
  void AtivaDescarteNulosLeitor();
  void LimpaBufferLeitor();
  // A scale that weighs on command: the operator's press (not the scale's
  // answer) only asks the scale to weigh; true when it did.
  bool PesagemPorComando(QObject* Sender);
  // The login's scale file and line process letter (empty without a login).
  QString ArquivoBalanca() const;
  QString OrigemDaLinha() const;
  // The company the station's scales were listed for.
  int EmpresaDasBalancas() const;
  // One frame, by the chosen scale's model (or the generic layout).
  void LeQuadroBalanca(const QString& quadro);
  // The TCP scale's link went: nothing of it is confirmed until it reads again.
  void BalancaIPDesconectada();
  labelling::LeituraContexto ContextoLeitura() const;
  labelling::EstadoLeitura EstadoDaLeitura() const;
  void GuardaEstadoDaLeitura(const labelling::EstadoLeitura& e);
  void MostraConfirmacao(labelling::Confirmacao c);
  void AplicaLeitura(const std::function<labelling::ResultadoLeitura(const labelling::LeituraContexto&,
                                                                     labelling::EstadoLeitura&)>& leitura);
  bool listaBalancasCriada_ = false;
  bool pacoteBalancaLigado_ = true;  // off while the scale is being changed
  // The last reading shown and the gross text it gave: a new tare weighs it
  // again while the display still shows it.
  struct LeituraExibida {
    QString textoBruto;
    double peso = 0;
  };
  std::optional<LeituraExibida> leituraExibida_;
  // The net of what the gross display shows, under the current tare; with
  // balancaVazia, of an empty scale (the gross display left as it is).
  void ReexibeLiquido(bool balancaVazia = false);

  // --- box confirmation
  void BitBtn31Click(QObject* Sender);
  // Weights handed to the multiple-label dialog.
  double peso_bruto_repl = 0;
  double peso_liq_repl = 0;
  double tara_repl = 0;
  // How a confirmation ended: the steps after it run, or a refusal (or the
  // multiple-label path) skips them.
  enum class FimConfirmacao { Segue, Interrompe };
  FimConfirmacao ConfirmaCaixa(QObject* Sender);
  void LeituraDaCaixa(db::ReadScope& leituras);
  rtl::Variant EmpresaDaLinha() const;
  void LimpezaConfirmacao();
  void DepoisDaConfirmacao();
  // The multiple-label dialog, shown modally; it asks ImprimeEtiqueta for
  // each count typed.
  void MostraMultiplasEtiquetas();
  // Until the box label jobs this screen started have ended (the screen
  // paints meanwhile), so what they record is counted.
  void AguardaEtiquetasEmAndamento();
  bool confirmando_ = false;  // a confirmation is running

  // --- label request
  QString ImprimeEtiqueta(int qtdEtq, const QString& numeroCaixa, bool somenteImpressao);
  bool ImprimirEtiqueta(const QString& codigo_produto);
  double buscaLayoutImpressaoSecundario();
  // Q_Processo reopened for the login's process and line.
  void ReabreProcesso();
  // The box is labelled per piece (raw-material return): the one rule for the
  // label count and the weights.
  bool EtiquetaPorPecaDaCaixa() const;
  std::weak_ptr<TGeraEtiquetaTesteira> jobCaixa_;  // the last box label job
  // The box of the last request as the summary shows it before the label
  // service records it: shown on the first summary read after the request
  // and again only while that reading stands; its lots show with it.
  struct CaixaPrevia {
    QString numero;
    double peso = 0;
    std::vector<db::Query::FieldValues> lotes;
    bool mostrada = false;
    std::uint64_t leitura = 0;  // the summary's reading it was put on
  };
  CaixaPrevia caixaPrevia_;
  void MostraCaixaPrevia();
  void FimDaCaixaPrevia();           // another reading of the summary holds the server's word
  bool ResumoComOJob(double vIdOp);  // the summary is the box's label job's to refresh
  bool NaCaixaPrevia() const;        // the summary's current row is that box
  bool SoLotesDaCaixaPrevia() const;
  bool resumoSemLotes_ = false;  // the summary's lots are read once it is whole

  // --- reprint, reprocess and production modes
  void B_ProducaoClick(QObject* Sender);
  void B_ReimpressaoClick(QObject* Sender);
  void B_ReprocessamentoClick(QObject* Sender);
  void B_UltimaEtiquetaClick(QObject* Sender);
  bool TolvekSpinEdit1Exit();
  bool PermiteImpressaoSegundaVia(const QString& usuario);
  bool PermiteReimpressaoEtiquetas(const QString& usuario);
  // The supervisor's login at the station, its user name set to usuario
  // when given: the user who logged in, empty when nobody did. The form is
  // released before this returns.
  static QString LoginSupervisor(const QString& usuario = QString());
  // Q_Produto's box (its row open) as its second copy's label request.
  TEtiqueta PedidoSegundaVia();
  // The product, its search and the piece count closed after an operation
  // on a box; the confirm button and its lamp too unless mantemConfirmacao.
  void FechaEntrada(bool mantemConfirmacao);
  // Q_Produto opened for the box number.
  void AbreCaixa(const QString& numeroCaixa);

  // --- pallets
  double nId_Pallet = 0;          // current pallet, 0 when none
  double nId_PalletAnterior = 0;  // previous pallet that may be reopened, 0 when none
  // The pallet panel's counters (made by the pallets concern).
  QLabel* lb_Pallet = nullptr;
  QLabel* lb_Programado = nullptr;
  QLabel* lb_Produzido = nullptr;
  QLabel* lb_Saldo = nullptr;
  QLabel* lb_UndProgramado = nullptr;
  QLabel* lb_UndProduzido = nullptr;
  QLabel* lb_UndSaldo = nullptr;
  void AbreBuscaPallet();  // Q_BuscaPallet for the order item and the terminal
  // Q_OrdemProducao reopened for codigo_produto_new; its after-open may
  // abort (no usable pallet layout). Kept: within a box's read scope.
  void AbreOrdemProducao(bool kept = false);
  bool BuscaPalletAnterior(double idPallet);
  void MostraReabrirPallet(double idAnterior);
  // The current pallet is closed, its label printed and the next one opened.
  void FechaPalletCheio();
  bool palletAberta_ = false;  // Q_BuscaPallet was open at its last event
  bool ordemAberta_ = false;   // Q_OrdemProducao was open at its last event
  // An after-open runs inside the query's move, where nothing may throw:
  // under Abre what it throws is kept and thrown once Open returns; opened
  // elsewhere (a label job) it runs guarded.
  std::exception_ptr aposAbrir_;
  int abrindo_ = 0;
  void AposAbrir(const std::function<void()>& f);
  void Abre(db::Query& q, bool kept = false);
  bool habilitandoPallet_ = false;  // habilitarPallet runs the after-open itself
  rtl::Variant ordemEscolhida_;     // the combo's order, kept by the box's read of the orders
  bool fechandoPallet_ = false;     // a full pallet is being closed
  void habilitarPallet(int ativa);
  double AbrePallet(const QString& codigo_produto, double codigo_almoxarifado, double id_item_tabela_pcp);
  void ConcluirPallet(double nId_Pallet);
  void ImprimeEtiquetaPallet(double id_pallet);
  void b_palletClick(QObject* Sender);
  void b_reabrirpalletClick(QObject* Sender);
  void Q_OrdemProducaoAfterOpen();
  void Q_BuscaPalletAfterOpen();
  void Q_GRFBeforeOpen();
  void Q_GRFAfterOpen();
  // Q_GRF reopened with its before- and after-open steps.
  void ReabreGRF();
  void Q_CarregaGRFAfterOpen();

  // --- slaughter lots
  void LimpaLotesAbate(double idOrdem);
  void ValidaLoteOP();
  void CarregaUltimosLotesAbate();
  void SomaPecasLotesAbate();
  bool ExigeLoteAbateTesteira(double idOrdemVenda);
  void GroupBox3Enter();
  void b_confirmaLoteClick(QObject* Sender);
  void DBCtrlGrid3KeyDown(int& Key, Qt::KeyboardModifiers Shift);
  void Q_LoteAbateBeforePost();
  void Q_LoteAbateAfterPost();
  void Q_LoteAbateAfterInsert();
  void Q_LoteAbateAfterScroll();
  void Q_LoteAbateAfterClose();
  void Q_ResumoAfterScroll();
  // The box's lots: a list of the screen's own, written only through the
  // label request.
  ui::ClientDataSet* Q_LoteAbate = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  ui::ClientGrid* DBCtrlGrid3 = nullptr;
  ui::DBGrid* DBGridResumoLote = nullptr;
  QPushButton* b_confirmaLote = nullptr;
  ui::DBEdit* dbeQuantidadePecas = nullptr;
  ui::DBEdit* dbeNumeroLote = nullptr;
  int vigiaResumo_ = 0;
  bool carregandoLotes_ = false;

  // --- industrial container and rods
  void ConfiguraRecipienteIndustrial(const QString& codigoProduto);
  void BuscaUltimoRecipiente();
  void CalculaTaraRecipiente();
  int Varas() const;  // the rod count typed (thousands separator shown)
  void MostraVaras(int varas);
  QLabel* lblTaraRecipiente = nullptr;
  QLabel* lblTaraVara = nullptr;

  // --- second copy and reversal
  void B_SegundaViaClick(QObject* Sender);
  void B_EstornoClick(QObject* Sender);
  void b_EstornaUltimaEtiquetaClick(QObject* Sender);
  void btnEtqPalletClick(QObject* Sender);
  void Q_OrdemProducaoAfterScroll();
  // The user's reading form for reversals ("L", "M", other; empty: none).
  QString FormaLeituraEstorno() const;
  // Q_Produto's box may be reversed at this screen: its sector, not reversed
  // yet, not shipped (otherwise it says why).
  bool CaixaEstornavel();
  // The reversal statements of a box, all or none. mensagemAutomatica: the
  // automated-packing rows are released with it (none: they are left).
  void ExecutaEstorno(double idLoteEntrada, const rtl::Variant& idMotivo,
                      const std::optional<QString>& mensagemAutomatica);
  // What follows a reversal: the summary, the products grid, the pallet list.
  void DepoisDoEstorno();
  static QString TextoSemFormaLeituraEstorno();
  static QString TextoLimiteSegundaVia(const QString& numeroCaixa, double limite);

  // --- pre-labels
  void btnLerPreEtiquetaClick(QObject* Sender);
  void HabilitaPreEtiqueta();
  // A column of the screen's parameters (Q_Parametros), read from the line
  // company's parameter row while the query does not hold it.
  rtl::Variant ParametroTela(const QString& coluna) const;

  // --- internal labels
  // Whether the product requires internal labels; reads them when it does
  // and a label was read at the screen (or forcar).
  bool LeEtiquetasInternas(bool forcar);
  // The internal labels read for the box (CODBAR_ETIQUETA, ID,
  // CODIGO_PRODUTO), kept in memory only.
  ui::ClientDataSet* qEtq = nullptr;
  // The labels of qEtq as the box label request carries them (field ID).
  TLinhasConsulta LinhasEtiquetasInternas() const;

  // --- box barcode layouts
  void LocalizaParametros(double campo_chave, const QString& coluna_relacionada);

  // --- product by GTIN-13
  bool IdentificaProdutoPorGTIN();
  void LocalizaProdutoGTIN(const QString& ean);
  static int EscolheValor(bool flag, int a, int b);
  void TimerLeitorUSBTimer();

 protected:
  void FormShow() override;
  void FormClose() override;
  void FormResize() override;
  void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) override;
  void FormKeyPress(QObject* Sender, QChar& Key) override;

  // Each concern sets its queries' texts and binds its controls' handlers;
  // the constructor calls them in order.
  void PreparaPerifericos();
  void PreparaLinha();
  void PreparaProduto();
  void PreparaTara();
  void PreparaOrdem();
  void PreparaBalanca();
  void PreparaConfirmacao();
  void PreparaPedido();
  void PreparaModos();
  void PreparaPallet();
  void PreparaLoteAbate();
  void PreparaRecipiente();
  void PreparaSegundaVia();
  void PreparaPreEtiqueta();
  void PreparaEtiquetaInterna();
  void PreparaGtin();

  // Moves the focus to c when it can take it.
  static bool Foca(QWidget* c);

 public:
  // The screen's message at a font size: the kept message box, modal, the
  // text as Panel1's caption, Label1 empty, only OK.
  void MensagemTela(const QString& texto, int tamanhoFonte);

 protected:
 private:
  void layoutTela();
  void MontaTeclas();
  // The screen's own controls' handlers and statements.
  void PreparaTela();
  // FormShow's steps after the base show; an abort ends them.
  void PassosShow();
  // Clicks a button that is shown and enabled (as the operator could).
  static bool Clica(QAbstractButton* b);
  bool LoteAbateFocado() const;
  // The key map: rows tried in order, the first whose key, modifiers and
  // condition match acts. alt: the modifiers must be exactly Alt; the other
  // rows take the key whatever is held.
  struct Tecla {
    int tecla;
    bool alt;
    std::function<bool()> quando;
    std::function<void(int& Key)> acao;
  };
  std::vector<Tecla> teclas_;
  int linhasProdutos_ = 0;
  db::Query* novaQuery();
  std::vector<std::unique_ptr<db::Query>> queries_;
};

extern TF_ImpressaoEtiquetas* F_ImpressaoEtiquetas;
