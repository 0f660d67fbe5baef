#pragma once
// The three weighing screens on one body: quartering (TF_QuarteioDetalhe, Q:
// one piece at a time on a floor scale), hook racks on a Tendal line
// (TF_PesagemGancheiraDetalhe, G) and hook racks on a boning line driven by a
// typed order and product (TF_PesagemGancheiraDetalheCorteMenor, C).
//
// TF_PesagemDetalhe holds what the three share: the screen state, the
// controls, the peripherals and every routine, split by concern across
// u_pesagemdetalhe*.cpp. Where the screens differ, the screen's profile (data)
// or an override says so. A field or control that only some screens have is
// marked with their letters; on the others it stays at its reset value and a
// control is null.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "frame/c_form5.h"
#include "peripherals/u_etiqueta.h"
#include "peripherals/u_parametrizacaoperiferico.h"
#include "peripherals/u_rotinabalanca.h"
#include "rtl/datetime.h"
#include "rtl/variant.h"
#include "ui/dbgrid.h"
#include "ui/led.h"
#include "ui/lookupcombo.h"
#include "ui/masterdetail.h"
#include "ui/numedit.h"
#include "ui/sound.h"
#include "ui/style.h"
#include "ui/timer.h"
#include "weighing/u_sequenciaconfirmacao.h"
#include "weighing/u_telapesagem.h"

namespace db {
class Query;
class ReadScope;
}  // namespace db
namespace devices {
class ClientSocket;
class DataPacket;
class SerialPort;
}  // namespace devices

class TF_QuarteioImpressora;
class TF_PesagemGancheiraImpressora;
class TF_EntradaPesagem;

// The unit-level variables of a screen kind: one copy per kind (not per
// screen), kept while the module stays loaded.
struct VariaveisPesagem {
  double IdLinhaProducao = 0;
  rtl::DateTime DataMovimento;
  double PesoLido = 0;
  bool EtiquetaLida = false;
  int IdRegistroAbate = 0;
  int Banda = 0;
  int TipoPeca = 0;
  int IdCarcacaPesagem = 0;
  QString SexoCarcaca;
  rtl::Variant DataAbate;  // Null when none
  int IdLoteEntradaSaida = 0;
  QString HistoricoEstoque;
  double IdItemRecepcaoProduto = 0;
  int DiasValidade = 0;
  QString ProdutoAnterior;
  QString ProdutoDigitado;
  QString NumeroEtiqueta;
  QString CodigoFabrica;
  double DesmontarGancheiraAutomatica = 0;  // G
  int OrdemProducaoAnterior = 0;            // C
  int OrdemProducaoDigitada = 0;            // C
};
VariaveisPesagem& VariaveisDaTela(TelaPesagem tela);

// What tells the screens apart where the difference is only data.
struct PerfilTelaPesagem {
  TelaPesagem tela;
  QString nome;            // form name, also the section of ".\PORTIMPRESSORA.INI"
  QString caption;         // window caption
  QString lblTara;         // "Tara" / "Tara Gancheira"
  QString lblPesoLiquido;  // "Líquido" / "Peso Peça"
  QString captionEstorno;
  QString captionManual;  // chkManual (Q, G); empty: no label entry
  bool leituraEtiqueta;   // Q, G: carcass labels (edtManualID, chkManual)
  bool gancheira;         // G, C: racks
  bool ordemDigitada;     // C: edtOrdemProducao
};
const PerfilTelaPesagem& PerfilDaTela(TelaPesagem tela);

class TF_PesagemDetalhe : public TF_Single_Form5 {
  Q_OBJECT
 public:
  TF_PesagemDetalhe(QWidget* owner, TelaPesagem tela);
  ~TF_PesagemDetalhe() override;

  TelaPesagem Tela() const { return perfil_.tela; }
  const PerfilTelaPesagem& Perfil() const { return perfil_; }
  // The unit-level variables of this screen's kind.
  VariaveisPesagem& U;

  // ---- screen state
  std::unique_ptr<peripherals::TBalanca> objBalanca;
  TParametrizacaoPeriferico parametroPeriferico;
  bool Pesando = false;
  bool Estorno = false;
  bool erro = false;
  bool erro_codigo_barras = false;
  bool Nova_Pesagem = false;
  double PesoMinimoNovaPesagem = 0;
  bool ProcessoEtiqueta = false;
  bool ProcessoEtiquetaProduto = false;  // Q, G
  bool produtoImprimeEtiqueta = false;   // Q, G
  QString CodBarra;
  int qtd_dig = 0;       // Q, G
  QString nomeTerminal;  // G names it nome_Terminal
  QString especie_movimento;
  double tipo_movimento_entrada = 0;
  double tipo_movimento_saida = 0;
  double id_endereco_almox = 0;
  double codigo_almox = 0;
  double id_layout = 0;
  double valor_tara = 0;
  double tara_produto = 0;
  double tara_embalagem = 0;
  double tara_caixa = 0;
  double p_pesoCarretilha = 0;
  double p_pesoGancheira = 0;
  double id_especie = 0;             // Q, G
  double id_linha_abate = 0;         // Q, G
  QString descricao_especie;         // Q, G
  QString descricao_linha;           // Q, G
  bool IniciandoNovoPallet = false;  // G, C
  bool pesandoNovoPallet = false;    // G, C
  double id_pallet = 0;              // G, C
  double pesoGancheiraOLD = 0;       // G, C
  bool utilizaControlePC = false;    // G, C
  // Declared by the screens, carrying nothing.
  QString DadosEntrada;
  QString arquivo_balanca;
  QString Linha;
  QString TempSQL;
  QString campo;

  // ---- peripherals
  devices::SerialPort* ComPortBalanca;
  devices::DataPacket* ComDataPacketBalanca;
  devices::ClientSocket* ssClientBalanca;
  devices::SerialPort* ComPortLeitor;
  devices::DataPacket* ComDataPacketLeitor;

  // ---- controls
  QFrame* pnlPeso;  // the weight panel
  QLabel* lblPesoBruto;
  QLabel* lblTara;
  QLabel* lblPesoLiquido;
  QLabel* txtPesoBruto;
  QLabel* txtTara;
  QLabel* txtPesoLiquido;
  QLabel* lblPesagemDesativada;
  ui::Panel* pnlMensagem;
  QLabel* lblMensagem;
  ui::Led* LedConfirma;
  QPushButton* btnConfirma;
  QCheckBox* chkPesagemAuto;
  ui::LookupCombo* cbxEnderecamento;
  QLineEdit* edtProduto;
  QPushButton* btnProduto;
  QLabel* txtProduto;
  ui::TNumEdit* edtTara;
  QLineEdit* edtManualID = nullptr;           // Q, G
  QCheckBox* chkManual = nullptr;             // Q, G
  QLabel* txtOrdemProducao = nullptr;         // Q, G
  QLineEdit* edtOrdemProducao = nullptr;      // C
  QPushButton* btnOrdemProducao = nullptr;    // C
  QPushButton* btnGancheira = nullptr;        // G, C
  QCheckBox* chkGancheira = nullptr;          // C
  QLabel* txtTerminal = nullptr;              // G
  QLabel* lblPallet = nullptr;                // G
  QLabel* lblContador = nullptr;              // G
  ui::Timer* tmMensagem = nullptr;            // G
  ui::DBGrid* DBGrid1 = nullptr;              // Q: the day's weighings
  ui::MasterDetailGrid* grdPallet = nullptr;  // G, C: racks and their pieces
  QGroupBox* gbRastreabilidadePc = nullptr;   // G, C: piece traceability
  QLabel* lblProduzidas = nullptr;
  QLabel* lblRestante = nullptr;
  QLabel* lblPecasTotais = nullptr;
  QLabel* lblProduzidasGrupo = nullptr;
  // Tool bar.
  QToolButton* btnAbrirPesagem;
  QToolButton* btnEstorno;
  QToolButton* btnUltimaEtiqueta;
  QToolButton* btnSegundaViaGarrao;
  QToolButton* btnSegundaVia;
  QToolButton* btnImpressora;
  QToolButton* btnEtiquetaPallet = nullptr;  // G, C
  // Sounds.
  ui::WavePlayer* PlayerOK;
  ui::WavePlayer* PlayerErro;

  // ---- queries (each concern sets the text of its own)
  db::Query* Q_ParametroNumeroEtiqueta;
  db::Query* Q_Enderecamento;
  db::Query* Q_PesagemQuarteio;   // Q, C
  db::Query* Q_Pallet;            // G, C
  db::Query* Q_PesagemGancheira;  // G, C
  db::Query* Q_Produto;
  db::Query* Q_Tara;
  db::Query* Q_DadosEtiqueta;  // Q, G
  db::Query* Q_MotivoDesclassificacaoProduto;
  db::Query* Q_ParametroQuarteioProdutoMotivo;
  db::Query* Q_ParametoCodigoBarras;
  db::Query* Q_Rastreabilidade;  // G, C
  db::Query* Q_RegistroAbate;
  db::Query* Q_VerificaComposicao;
  db::Query* Q_VerificaRastreabilidade;
  db::Query* Q_UltimoPallet;  // G, C
  db::Query* Q_UltimaEtiqueta;
  db::Query* Q_ParametroRendimento;
  db::Query* Q_GravaDados;

  // The companion printer dialog's port combo (cmbPortaImpressora).
  QComboBox* PortaImpressora() const;
  // The text label printing takes its port from.
  QString TextoPortaImpressora() const;

  // ---- life and set-up
  void FormCreate() override;
  void FormDestroy() override;
  void ConfiguraBalanca();
  void ConectaBalanca();
  void ConectaLeitor();
  void ComDataPacketLeitorPacket(const QString& packet);
  void AtivaDescarteNulosLeitor();
  void LimpaBufferLeitor();
  virtual void chkManualClick(QObject* Sender);  // Q, G
  virtual void btnAbrirPesagemClick(QObject* Sender);
  // Q: flag = also clear the product; G: flag = also refresh the grids; C:
  // no flag (false).
  virtual void LimpaDadosCarcaca(bool flag);
  void HabilitaCamposPesagem(bool flag);  // G, C
  void Atualiza_Grids();                  // Q, C
  void AtualizaGrid();                    // G
  void AtualizaGradePallet();             // C
  virtual void btnImpressoraClick(QObject* Sender);
  void SomOK();
  void AjustaSeparadoresDecimais();
  void tmMensagemTimer();  // G
  void cbxEnderecamentoExit(bool& aceita);

  // ---- scale reading and arming
  void ComDataPacketBalancaPacket(const QString& packet);
  void ssClientBalancaRead();
  void ssClientBalancaError(int& codigoErro);
  void ProcessaPacoteBalanca(const QString& packet);
  virtual void LeituraGenerica(const QString& vString);
  // The three weights as the reading shows them.
  void MostraPesos(double bruto, double tara, double peca);
  // "Erro na Rotina de Pesagem Genérica. Erro:" and the error's text.
  static QString TextoErroLeitura(const QString& erro);
  // The confirm button's click, F5 and the automatic confirmation: runs
  // btnConfirmaClick unless a confirmation (or its message) is in progress.
  void ConfirmaPesagem();
  // The screen's busy flag: a confirmation is in progress.
  bool ConfirmacaoEmAndamento = false;

 private:
  // Scale packets not yet read, in arrival order (ProcessaPacoteBalanca).
  std::deque<QString> pacotesBalanca_;
  bool leituraAgendada_ = false;
  bool lendoBalanca_ = false;
  void LePacotesBalanca();

 public:
  // ---- product and tare
  virtual void btnProdutoClick(QObject* Sender);
  void edtProdutoEnter();
  bool edtProdutoExit();
  void edtProdutoKeyDown(int& key, Qt::KeyboardModifiers shift);
  void edtProdutoKeyPress(QChar& key);  // C
  void CalculaTaraProduto();
  bool edtTaraExit();
  QString TiposPecaPermitidos(int tipoPeca);  // Q, G
  int BuscaSequencialProduto(const QString& codigoProduto);
  double IdiomaLayout(double idLayout);
  void LocalizaParametros(double campo_chave, const QString& coluna_relacionada);
  virtual void TrataCodigoLido();

  // ---- boning-line order and piece traceability
  void edtOrdemProducaoEnter();                         // C
  virtual void btnOrdemProducaoClick(QObject* Sender);  // C
  bool edtOrdemProducaoExit();                          // C
  void VerificaControlePecas();                         // C
  // The piece-control decision from the current row of origem (C: Q_Produto;
  // G: the latest piece of Q_PesagemGancheira): utilizaControlePC, the panel
  // and its counters.
  void DecisaoControlePecas(db::Query* origem);                                    // G, C
  void AbreRastreabilidade(const QString& codigoProduto, double idItemTabelaPcp);  // G, C
  bool ValidaRastreabilidadePecas();                                               // C
  // The order field's refusals and the piece balance's.
  static QString TextoOrdemNaoLocalizada(double idLinhaProducao);
  static QString TextoOrdemInativa(const QString& ordem);
  static QString TextoSemPecasRestantes(const QString& produzidas, double restante);
  // Whether a piece balance leaves no room for one more piece.
  static bool SemPecasRestantes(double restante);

  // ---- confirmation, its rules and the record
  // The working values of the confirmation in progress: the product key of
  // edtProduto and the order item of that product (0 when the order has
  // none; G reads the item in the record stage).
  double seq_produto = 0;
  double id_parametro_lote = 0;
  double id_item_tabela_pcp = 0;
  // Set by a P.A. refusal: the automatic confirmation waits for the piece
  // to leave the scale (F5 still confirms).
  bool AutomaticaRetida = false;
  virtual void btnConfirmaClick(QObject* Sender);
  void LeituraDaPeca(db::ReadScope& leituras);
  // The carcass label's checks whose binds the slaughter record gives (the
  // species, the line) and the product's rules for the piece: read together
  // in the piece's scope once the record is read (LerEtiqueta).
  void LeituraDaCarcaca(double idEspecie, double idLinhaAbate, double sequencialProduto,
                        std::optional<int> peca);
  void ItemDoProdutoAdiante(std::vector<std::unique_ptr<db::Query>>& consultas, double sequencialProduto);
  // One check of the confirmation's list, and a refusal of the list's own.
  weighing::Desfecho VerificaConfirmacao(weighing::PassoConfirmacao passo);
  void RecusaConfirmacao(const weighing::RecusaConfirmacao& recusa);
  // Q's own copy of the blocked-address check; G and C ask the entry screen.
  bool F_ValidaEnderecamentoBloqueado(double P_id_endereco_almoxarifado);
  void ValidaQuantidadeOP();  // Q
  void ValidaProdutoQuarteio();
  bool ValidaEnderecoPallet(double sequencialProduto, double idEndereco);                   // Q
  bool ValidaEnderecoPallet(double idPallet, double sequencialProduto, double idEndereco);  // G, C
  bool ValidaBaixaPA(int tipoPeca, int banda, double sequencialProduto, double idRegistroAbate);
  // The weight range step of the confirmation (Q, G): the order item's or
  // the product's limits around PesoLido; sets erro on refusal.
  void ValidaFaixaPeso(double sequencialProduto);
  // The record stage of a confirmation that passed its checks. False when
  // the P.A. check refused the piece: the confirmation ends at once and the
  // station stays armed. A failed record is handled here (Q, G) or passed
  // on (C), as each screen does.
  virtual bool GravaPesagem();
  // The stock label of a box: a print-only request to the label service.
  // p_setar2Via 1: a second copy for reason p_idMotivo2Via, numbered as the
  // box p_id_lote_entrada is.
  void Imprime_Etiquetas(double p_id_lote_entrada, double p_id_idioma, double p_setar2Via,
                         double p_idMotivo2Via);
  static QString TextoEtiquetaSemLayoutQuarteio();

  // ---- racks
  virtual void btnGancheiraClick(QObject* Sender);  // G, C
  void IniciaNovaGancheira();                       // C
  // After a recorded piece: the rack's weight with that piece on it, the
  // base the next piece rises from.
  void AtualizaPesoGancheira();                          // G, C
  virtual void chkGancheiraClick(QObject* Sender);       // C
  virtual void btnEtiquetaPalletClick(QObject* Sender);  // G, C
  void ImprimeEtiquetaPallet(double id_pallet);          // G, C
  // The piece weight the panel shows (0 when it shows none).
  double PesoPecaMostrado() const;
  // The rack texts, for the screens and their tests.
  static QString TextoContinuaUltimoPallet();
  static QString TextoSemLayoutEtiquetaPallet();
  static QString TextoLayoutEtiquetaPalletInativo(const QString& layout);

  // ---- last label, second copy, reversal entry
  virtual void btnUltimaEtiquetaClick(QObject* Sender);
  virtual void btnSegundaViaClick(QObject* Sender);
  virtual void btnSegundaViaGarraoClick(QObject* Sender);
  virtual void btnEstornoClick(QObject* Sender);
  bool PermiteImpressaoSegundaVia(const QString& usuario);
  // The last weighing and its label state, read by the reversal dialogs
  // (the hook dialog copies their texts).
  db::Query* Q_UltimoPeso;
  db::Query* Q_VerificaEtiqueta;
  // The entry screen's reversal rights reopened for the line's company: a
  // right of any kind.
  bool TemDireitoEstorno();
  // The carcass-piece reprint, once the supervisor's right is proven.
  virtual void AbreSegundaViaGarrao();

  // ---- carcass label
  virtual bool edtManualIDExit(QObject* Sender);                                                  // Q, G
  virtual void ValidaEtiquetaRastreabilidade(QLineEdit* edit, const QString& texto, bool& erro);  // Q, G
  void LerEtiqueta();                                                                             // Q, G

  // The warnings of the set-up, for the screens and their tests.
  static QString TextoSemAlmoxarifadoProducao();
  static QString TextoSemEndereco();
  static QString TextoEnderecoInvalido();
  static QString TextoLimitePesoMinimo(double limite);
  static QString TextoSemMovimentoEntrada();
  static QString TextoSemMovimentoSaida();
  static QString TextoSemLayoutQuarteio();
  static QString TextoSemLayoutGancheira();
  static QString TextoLayoutInativo(const QString& layout);
  static QString TextoMensagemAguardando() { return QStringLiteral("Aguardando Pesagem Produto..."); }
  static QString CaptionAbrir() { return QStringLiteral("F1-&Abrir Pesagem"); }
  static QString CaptionEncerrar() { return QStringLiteral("F1-E&ncerrar Pesagem"); }
  static QString ArquivoPortaImpressora() { return QStringLiteral(".\\PORTIMPRESSORA.INI"); }

  // Whether the weighing is open (F1's caption is not the opening one).
  bool PesagemAberta() const;
  // A tool-bar button as the operator sees it.
  bool BotaoVisivel(const QToolButton* b) const;
  void MostraBotao(QToolButton* b, bool visivel);

 protected:
  void FormShow() override;
  void FormClose() override;
  void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) override;

  // The entry screen that opened this one (F_Quarteio or F_PesagemGancheira)
  // and what the screens read of it: its line's and parameters' columns
  // (Null when none), its active order, its active flag and working date.
  TF_EntradaPesagem* Entrada() const;
  rtl::Variant LinhaEntrada(const QString& coluna) const;
  rtl::Variant ParametroEntrada(const QString& coluna) const;
  int OrdemEntrada() const;
  bool AtivaEntrada() const;
  rtl::Variant DataEntrada() const;
  // The companion printer dialog.
  TF_Single_Form5* PortaImpressoraDialogo() const;

  // Each concern sets its queries' texts and binds its controls' handlers;
  // the constructor calls them in order.
  void PreparaPerifericos();
  void PreparaGrades();
  void PreparaBalanca();
  void PreparaProduto();
  void PreparaOrdem();
  void PreparaCarcaca();
  void PreparaConfirmacao();
  void PreparaRegras();
  void PreparaGravacao();
  void PreparaGancheira();
  void PreparaSegundaVia();
  void PreparaUltimaEtiqueta();

  // The function keys of the screens.
  void MontaTeclas();
  // The weight labels and values back to the screen's captions and "0.000",
  // or emptied.
  void MostraPesosVazios(bool vazios);
  // Read-only (grey) or editable (white).
  static void TravaEdit(QLineEdit* e, bool travado);
  // Moves the focus to c when it can take it.
  static bool Foca(QWidget* c);

  // FormShow's steps, in order.
  void ShowModoEtiqueta();
  void ShowAlmoxarifado();
  void ShowEndereco();
  void ShowLinhaData();
  void ShowPesoMinimo();
  void ShowMovimentos();
  void ShowLayout();
  void ShowOrdem();
  void ShowPeriferico();
  void ShowBotoes();
  void ShowReinicia();
  void ShowLeitor();
  void ShowPortaImpressora();
  void ShowGrades();
  void GravaPortaImpressora();
  void MostraOrdem();
  void AbreParametroNumeroEtiqueta();
  // Opens the rack grids of G and C with the screen's binds.
  void AbreGradesGancheira();
  // Opens one query of the rack lists' selection with the screen's binds.
  void AbreConsultaGancheira(db::Query* q);
  // Reopens the rack and piece grids keeping the current rack.
  void ReabreGradesPallet();
  void LimpaVariaveisCarcaca();

 private:
  void layoutTela();
  const PerfilTelaPesagem& perfil_;
  db::ReadScope* leiturasDaPeca_ = nullptr;  // the confirmation's, while it runs
  double seqAdiante_ = 0;                    // the product whose order item it read ahead
  std::vector<std::unique_ptr<db::Query>> queries_;
  TF_QuarteioImpressora* impressoraQ_ = nullptr;
  TF_PesagemGancheiraImpressora* impressoraG_ = nullptr;
  db::Query* novaQuery();
  struct Tecla {
    int tecla;
    bool ctrl;  // only with Ctrl held; the others run whatever is held
    std::function<void()> acao;
  };
  std::vector<Tecla> teclas_;
};

class TF_QuarteioDetalhe : public TF_PesagemDetalhe {
  Q_OBJECT
 public:
  explicit TF_QuarteioDetalhe(QWidget* owner = nullptr);
  double vtipoPecaOld = 0;
  double vidEspecieOld = 0;
  double id_gancheira = 0;
  void FormCreate() override;
};

class TF_PesagemGancheiraDetalhe : public TF_PesagemDetalhe {
  Q_OBJECT
 public:
  explicit TF_PesagemGancheiraDetalhe(QWidget* owner = nullptr);
  QString& nome_Terminal;
  QString almox_descricao;
  QString almox_situacao;
  bool validouEtq = false;
  bool mensagemSincronizada = false;
  int tamanhoFonteMsg = 0;
  bool disparaSomErro = false;
  TEtiqueta valida_etiqueta;
};

class TF_PesagemGancheiraDetalheCorteMenor : public TF_PesagemDetalhe {
  Q_OBJECT
 public:
  explicit TF_PesagemGancheiraDetalheCorteMenor(QWidget* owner = nullptr);
  using TF_PesagemDetalhe::LimpaDadosCarcaca;
  void LimpaDadosCarcaca() { LimpaDadosCarcaca(false); }
  QString almox_descricao;
  QString almox_situacao;
  bool validouEtq = false;
  bool mensagemSincronizada = false;
  int tamanhoFonteMsg = 0;
  bool disparaSomErro = false;
  TEtiqueta valida_etiqueta;
};

extern TF_QuarteioDetalhe* F_QuarteioDetalhe;
extern TF_PesagemGancheiraDetalhe* F_PesagemGancheiraDetalhe;
extern TF_PesagemGancheiraDetalheCorteMenor* F_PesagemGancheiraDetalheCorteMenor;
