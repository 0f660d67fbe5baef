// The label screen's scale: the station's scales and the choice among them,
// the frames of each model over serial and TCP, the scale file, the scales
// that weigh on command, and the barcode reader's packets.
#include <QFile>
#include <exception>

#include "db/database.h"
#include "devices/clientsocket.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_leitura.h"
#include "labelling/u_impressaoetiquetas_listabalancas.h"
#include "labelling/u_impressaoetiquetaslogin.h"
#include "peripherals/rotinas.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "rtl/variant.h"
#include "system/handlerwait.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/style.h"
#include "ui/wait.h"

namespace {

const QString kAguardandoPesagem = QStringLiteral("Aguardando pesagem...");

bool Aberta(const db::Query* q) { return q && q->Active(); }

// A column of the current row; 0 or empty when the query is closed, empty
// or has no such column (a product whose details are not read yet).
double Campo(const db::Query* q, const QString& nome) {
  if (!Aberta(q) || q->IsEmpty() || !q->FindField(nome)) return 0.0;
  return q->FieldByName(nome).AsFloat();
}

QString Texto(const db::Query* q, const QString& nome) {
  if (!Aberta(q) || q->IsEmpty() || !q->FindField(nome)) return QString();
  return q->FieldByName(nome).AsString();
}

}  // namespace

void TF_ImpressaoEtiquetas::PreparaBalanca() {
  qryBalanca->setSQL(labelling::TextoBalancasDaEstacao());
  Q_ListaBalanca->setSQL(labelling::TextoListaBalanca());
  cmbBalanca->setListSource(qryBalanca, QStringLiteral("ID_PARAMETRO_BALANCA_ITEM"),
                            QStringLiteral("DESCRICAO_BALANCA"));
  cmbBalanca->OnClick = [this] { cmbBalancaClick(cmbBalanca); };

  // The chosen scale's events; packets that come while the scale is changed are dropped.
  ui::on(ComDataPacketBalanca, &devices::DataPacket::packet, this, [this](const QString& p) {
    if (pacoteBalancaLigado_) ComDataPacketBalancaPacket(p);
  });
  ui::on(ssClientBalanca, &devices::ClientSocket::readyRead, this, [this] { ssClientBalancaRead(); });
  ui::on(ssClientBalanca, &devices::ClientSocket::errorOccurred, this, [this](const QString&) {
    int codigo = 1;
    ssClientBalancaError(codigo);
    BalancaIPDesconectada();
  });
  ui::on(ssClientBalanca, &devices::ClientSocket::disconnected, this, [this] { BalancaIPDesconectada(); });
  ui::on(DataPacketLeitor, &devices::DataPacket::packet, this,
         [this](const QString& p) { DataPacketLeitorPacket(p); });

  Timer1->setOnTimer([this] { Timer1Timer(); });
  Timer1->setEnabled(true);
  Timer2->setOnTimer([this] { Timer2Timer(); });
  ui::on(b_Liga, &QCheckBox::toggled, this, [this](bool ligado) {
    if (ligado)
      Liga();
    else
      Desliga();
  });
}

// ---- the station's scales ---------------------------------------------------

int TF_ImpressaoEtiquetas::EmpresaDasBalancas() const {
  if (!qryBalanca->Active()) return 0;
  return static_cast<int>(qryBalanca->ParamByName(QStringLiteral("CODIGO_EMPRESA")).value().toDouble());
}

void TF_ImpressaoEtiquetas::CriaListaBalancas() {
  if (listaBalancasCriada_) return;
  listaBalancasCriada_ = true;
  FListaDeBalanca.clear();
  Q_ListaBalanca->Close();
  Q_ListaBalanca->ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(EmpresaDasBalancas());
  Q_ListaBalanca->ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(NomeTerminal());
  Q_ListaBalanca->Open();
  QObject* dono = Login() ? static_cast<QObject*>(Login()) : this;
  for (Q_ListaBalanca->First(); !Q_ListaBalanca->Eof(); Q_ListaBalanca->Next()) {
    const int item = static_cast<int>(
        Q_ListaBalanca->FieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).AsInteger());
    CarregarParametrizacaoPeriferico(EmpresaDasBalancas(), NomeTerminal(), item, parametroPeriferico);
    if (parametroPeriferico.balancaComunicacao == u"S") {
      auto* porta = new devices::SerialPort(dono);
      porta->setObjectName(QStringLiteral("ComPortBalanca%1").arg(FListaDeBalanca.size()));
      FListaDeBalanca.push_back(porta);
    } else if (parametroPeriferico.balancaComunicacao == u"I") {
      auto* socket = new devices::ClientSocket(dono);
      socket->setObjectName(QStringLiteral("ssClientBalanca%1").arg(FListaDeBalanca.size()));
      FListaDeBalanca.push_back(socket);
    }
  }
}

void TF_ImpressaoEtiquetas::AjustaComboBalanca() {
  if (parametroPeriferico.TerminalSemPortaSerial != 0) {
    cmbBalanca->hide();
    lblBalanca->hide();
    return;
  }
  cmbBalanca->show();
  lblBalanca->show();
  const bool uma = qryBalanca->Active() && qryBalanca->RecordCount() == 1;
  cmbBalanca->setEnabled(!uma);
  ui::setBackground(cmbBalanca, uma ? QColor(Qt::lightGray) : ui::colorOf(ui::clWhite));
}

QObject* TF_ImpressaoEtiquetas::BalancaDaLista(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(FListaDeBalanca.size())) return nullptr;
  return FListaDeBalanca[static_cast<std::size_t>(Index)];
}

void TF_ImpressaoEtiquetas::ConfiguraBalanca() {
  labelling::ConfiguraBalanca(parametroPeriferico, *objBalanca);
}

void TF_ImpressaoEtiquetas::SelecionaBalanca(TParametrizacaoPeriferico& parametros) {
  if (parametros.balancaComunicacao == u"S") {
    FecharPorta(ssClientBalanca);
    const int indice = static_cast<int>(Campo(qryBalanca, QStringLiteral("INDICE")));
    auto* porta = qobject_cast<devices::SerialPort*>(BalancaDaLista(indice));
    // An item whose port is not in the list (the list is built once per
    // screen) has nothing to open.
    if (!porta) return;
    ComPortBalanca = porta;
    ComDataPacketBalanca->setPort(porta);
    ComDataPacketBalanca->setStartString(labelling::CaractereDoCodigo(parametros.CaracterInicio));
    ComDataPacketBalanca->setStopString(labelling::CaractereDoCodigo(parametros.CaracterFim));
    if (porta->connected()) porta->close();
    AbrirPortaBalanca(porta, parametros);
    parametros.id_parametro_balanca_item = Campo(qryBalanca, QStringLiteral("ID_PARAMETRO_BALANCA_ITEM"));
    DetectarPortaBalanca(parametros, porta);
  } else if (parametros.balancaComunicacao == u"I") {
    // The stream is cut into frames for every model, not only for the
    // generic layout: without its start character no frame would come.
    if (objBalanca) {
      objBalanca->FCaracterInicioString = parametros.CaracterInicio;
      objBalanca->FTamanhoBuffer = parametros.TamanhoBuffer;
    }
    // Another TCP scale than the one connected is connected anew.
    if (labelling::SocketNaBalanca(*ssClientBalanca, parametros)) return;
    FecharPorta(ComPortBalanca);
    if (objBalanca) objBalanca->FStringSerial.clear();
    AbrirPortaBalanca(ssClientBalanca, parametros);
    BalancaIPConectada(ssClientBalanca);
  }
}

void TF_ImpressaoEtiquetas::cmbBalancaClick(QObject*) {
  pacoteBalancaLigado_ = false;
  struct Religa {
    bool& ligado;
    ~Religa() { ligado = true; }
  } religa{pacoteBalancaLigado_};
  ComDataPacketBalanca->setPort(nullptr);
  CarregarParametrizacaoPeriferico(
      EmpresaDasBalancas(), NomeTerminal(),
      static_cast<int>(Campo(qryBalanca, QStringLiteral("ID_PARAMETRO_BALANCA_ITEM"))), parametroPeriferico);
  if (parametroPeriferico.TerminalSemPortaSerial != 0) return;
  if (parametroPeriferico.TipoRotinaBalanca == u"G") ConfiguraBalanca();
  SelecionaBalanca(parametroPeriferico);
  if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() &&
      !Edit2->text().trimmed().isEmpty()) {
    BitBtn3->setEnabled(true);
    LedConfirma->setActive(true);
    lblPesoBruto->setText(kAguardandoPesagem);
    lblPesoLiq->setText(QStringLiteral("0.000"));
  } else {
    lblPesoBruto->setText(QStringLiteral("0.00"));
    BitBtn3->setEnabled(false);
    LedConfirma->setActive(false);
    // The other scale's reading is gone: the net is that of the empty scale,
    // also where the packaging's tare goes into the gross.
    ReexibeLiquido(true);
  }
  ConfiguraPesoPadrao(false);
}

// ---- frames -------------------------------------------------------------------

QString TF_ImpressaoEtiquetas::ArquivoBalanca() const {
  return Login() ? Login()->arquivo_balanca : QString();
}

QString TF_ImpressaoEtiquetas::OrigemDaLinha() const { return Login() ? Login()->v_origem : QString(); }

void TF_ImpressaoEtiquetas::ComDataPacketBalancaPacket(const QString& Str) {
  AjustaSeparadoresDecimais();
  if (CheckBox5->isChecked() || !ArquivoBalanca().isEmpty()) return;
  // Only an armed weighing takes the answer to its command: a late one, with
  // a dialog up or the box already confirmed, confirms nothing.
  const bool armada = pesagemAtiva && Nova_Pesagem;
  LeQuadroBalanca(Str);
  // The answer to a weighing command confirms the box; one that was read
  // unasked leaves the screen waiting for the press again.
  if (parametroPeriferico.protocoloBalancaPrix != 1) return;
  if (armada)
    BitBtn31Click(ComDataPacketBalanca);
  else if (pesagemAtiva && !confirmando_)
    LimpezaConfirmacao();
}

void TF_ImpressaoEtiquetas::ssClientBalancaRead() {
  if (!objBalanca) return;
  if (CheckBox5->isChecked() || !ArquivoBalanca().isEmpty()) {
    ssClientBalanca->readAll();  // a weight read later would be an old one
    return;
  }
  objBalanca->FUltimaLeituraBalanca = rtl::Now();
  QString quadro = objBalanca->geraStringLeitura(ssClientBalanca->receiveText());
  if (quadro.trimmed().isEmpty()) return;
  // The stream gives the frame after its start character; the models read
  // their frames whole, as a serial packet brings them.
  if (parametroPeriferico.TipoRotinaBalanca != u"G")
    quadro.prepend(labelling::CaractereDoCodigo(parametroPeriferico.CaracterInicio));
  LeQuadroBalanca(quadro);
}

void TF_ImpressaoEtiquetas::ssClientBalancaError(int& codigoErro) { codigoErro = 0; }

void TF_ImpressaoEtiquetas::BalancaIPDesconectada() {
  // No weight of a scale that is gone is confirmed: the box waits for the
  // scale to read again, with fresh readings.
  Timer1Timer();
  if (!objBalanca || ssClientBalanca->active() || parametroPeriferico.balancaComunicacao != u"I") return;
  LedConfirma->setActive(false);
  BitBtn3->setEnabled(false);
  habilita_botao = 0;
  objBalanca->FStringSerial.clear();
  contador1 = contador2 = 0;
  nPeso1 = 1;
  nPeso2 = 2;
  nPeso3 = 3;
  npeso4 = 4;
}

void TF_ImpressaoEtiquetas::LeQuadroBalanca(const QString& quadro) {
  if (parametroPeriferico.TipoRotinaBalanca == u"G") {
    LeituraGenerica(quadro);
    return;
  }
  switch (labelling::ModeloBalancaDoNome(Texto(qryBalanca, QStringLiteral("NOME_MODELO_BALANCA")))) {
    case labelling::ModeloBalanca::Lider:
      LeituraLider(quadro);
      break;
    case labelling::ModeloBalanca::Toledo:
      LeituraToledo(quadro);
      break;
    case labelling::ModeloBalanca::LibraTek:
      LeituraLibraTek(quadro);
      break;
    case labelling::ModeloBalanca::Digitron:
      LeituraDigitron(quadro);
      break;
    case labelling::ModeloBalanca::Desconhecido:
      break;
  }
}

labelling::LeituraContexto TF_ImpressaoEtiquetas::ContextoLeitura() const {
  labelling::LeituraContexto c;
  c.parametros = parametroPeriferico;
  c.pesagemAtiva = pesagemAtiva;
  c.parametrizado = parametrizado;
  c.detalhesAbertos = Aberta(Q_DetalhesProduto);
  c.produto = Label5->text();
  c.limite_peso = Campo(Q_DetalhesProduto, QStringLiteral("LIMITE_PESO"));
  c.validaPesoMinimoMaximo = validaPesoMinimoMaximo;
  c.p_tara = p_tara;
  c.taraAgregada = taraAgregada;
  c.vUtilizaEmbalagemPlastica = vUtilizaEmbalagemPlastica;
  c.pesagemAutomatica = CheckBox2->isChecked();
  return c;
}

labelling::EstadoLeitura TF_ImpressaoEtiquetas::EstadoDaLeitura() const {
  labelling::EstadoLeitura e;
  e.Nova_Pesagem = Nova_Pesagem;
  e.ligou = ligou;
  e.contador1 = contador1;
  e.contador2 = contador2;
  e.contador = contador;
  e.nPeso = nPeso;
  e.nPeso1 = nPeso1;
  e.nPeso2 = nPeso2;
  e.nPeso3 = nPeso3;
  e.npeso4 = npeso4;
  e.Peso_Gravar = Peso_Gravar;
  e.habilita_botao = habilita_botao;
  e.contador_botao = contador_botao;
  return e;
}

void TF_ImpressaoEtiquetas::GuardaEstadoDaLeitura(const labelling::EstadoLeitura& e) {
  Nova_Pesagem = e.Nova_Pesagem;
  ligou = e.ligou;
  contador1 = e.contador1;
  contador2 = e.contador2;
  contador = e.contador;
  nPeso = e.nPeso;
  nPeso1 = e.nPeso1;
  nPeso2 = e.nPeso2;
  nPeso3 = e.nPeso3;
  npeso4 = e.npeso4;
  Peso_Gravar = e.Peso_Gravar;
  habilita_botao = e.habilita_botao;
  contador_botao = e.contador_botao;
}

void TF_ImpressaoEtiquetas::MostraConfirmacao(labelling::Confirmacao c) {
  switch (c) {
    case labelling::Confirmacao::Nenhuma:
      return;
    case labelling::Confirmacao::Aceita:
      LedConfirma->setActive(true);
      BitBtn3->setEnabled(true);
      return;
    case labelling::Confirmacao::Recusa:
      LedConfirma->setActive(false);
      BitBtn3->setEnabled(false);
      return;
  }
}

void TF_ImpressaoEtiquetas::AplicaLeitura(
    const std::function<labelling::ResultadoLeitura(const labelling::LeituraContexto&,
                                                    labelling::EstadoLeitura&)>& leitura) {
  labelling::EstadoLeitura e = EstadoDaLeitura();
  const labelling::LeituraContexto ctx = ContextoLeitura();
  const labelling::ResultadoLeitura r = leitura(ctx, e);
  GuardaEstadoDaLeitura(e);
  if (r.exibir) {
    lblPesoBruto->setText(r.textoBruto);
    lblPesoLiq->setText(r.textoLiquido);
    leituraExibida_ = LeituraExibida{r.textoBruto, r.pesoLiquido + ctx.p_tara};
  }
  MostraConfirmacao(r.confirmacao);
  if (r.pesagemAceita) PesagemAceita();
}

void TF_ImpressaoEtiquetas::ReexibeLiquido(bool balancaVazia) {
  // A standard weight and a portioned product's label show weights of their
  // own; a request to the scale shows none yet.
  if (CheckBox5->isChecked() || leituraEtiquetaPorcionado) return;
  double leitura = 0;
  const QString bruto = lblPesoBruto->text();
  if (balancaVazia) {
    leituraExibida_.reset();
  } else if (leituraExibida_ && bruto == leituraExibida_->textoBruto) {
    leitura = leituraExibida_->peso;
  } else {
    // A gross written by the screen itself ("0.000") is the reading, unless
    // the packaging's tare went into it.
    leituraExibida_.reset();
    if (vUtilizaEmbalagemPlastica == 1 ||
        !rtl::TryStrToFloat(bruto.trimmed(), leitura, labelling::SeparadoresLeitura()))
      return;
  }
  labelling::ResultadoLeitura r;
  const auto modelo = labelling::ModeloBalancaDoNome(Texto(qryBalanca, QStringLiteral("NOME_MODELO_BALANCA")));
  labelling::MostraLeitura(r, leitura, ContextoLeitura(), labelling::MascaraDoModelo(modelo));
  // Only the display: the weight to record is the next frame's (or the
  // standard weight's), as the confirmation takes it.
  if (leituraExibida_) {
    lblPesoBruto->setText(r.textoBruto);
    leituraExibida_->textoBruto = r.textoBruto;
  }
  lblPesoLiq->setText(r.textoLiquido);
}

void TF_ImpressaoEtiquetas::LeituraLider(const QString& vString) {
  AplicaLeitura([&](const auto& c, auto& e) { return labelling::LeituraLider(vString, c, e); });
}

void TF_ImpressaoEtiquetas::LeituraToledo(const QString& vString) {
  AplicaLeitura([&](const auto& c, auto& e) { return labelling::LeituraToledo(vString, c, e); });
}

void TF_ImpressaoEtiquetas::LeituraLibraTek(const QString& vString) {
  AplicaLeitura([&](const auto& c, auto& e) { return labelling::LeituraLibraTek(vString, c, e); });
}

void TF_ImpressaoEtiquetas::LeituraDigitron(const QString& vString) {
  AplicaLeitura([&](const auto& c, auto& e) { return labelling::LeituraDigitron(vString, c, e); });
}

void TF_ImpressaoEtiquetas::LeituraGenerica(const QString& vString) {
  if (!pesagemAtiva || !objBalanca) return;
  // Packets that come during the pause wait for this one's end.
  sys::HandlerWait espera;
  try {
    ui::Sleep(parametroPeriferico.TempoEspera);
    AplicaLeitura(
        [&](const auto& c, auto& e) { return labelling::LeituraGenerica(vString, c, e, *objBalanca); });
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception&) {
    ui::MessageDlg(labelling::kErroPesagemGenerica + rtl::exceptionMessage(std::current_exception()),
                   ui::MsgType::Error, ui::mbOK);
  }
}

// ---- the scale file, the confirmation lamp ------------------------------------

void TF_ImpressaoEtiquetas::Timer1Timer() {
  StatusBalanca->setActive((ComPortBalanca && ComPortBalanca->connected()) ||
                           (ssClientBalanca && ssClientBalanca->active()));
}

void TF_ImpressaoEtiquetas::Liga() {
  Timer2->setEnabled(true);
  labelling::EstadoLeitura e = EstadoDaLeitura();
  labelling::LigaArquivoBalanca(e);
  GuardaEstadoDaLeitura(e);
  Gravou = false;
  LedConfirma->setActive(false);
  BitBtn3->setEnabled(false);
  const QString arquivo = ArquivoBalanca();
  if (!arquivo.isEmpty()) QFile::remove(arquivo);
}

void TF_ImpressaoEtiquetas::Desliga() { Timer2->setEnabled(false); }

void TF_ImpressaoEtiquetas::Timer2Timer() {
  const QString arquivo = ArquivoBalanca();
  if (Edit2->text().trimmed().isEmpty() || arquivo.isEmpty() || !QFile::exists(arquivo)) return;
  QString linha;
  {
    QFile f(arquivo);
    if (f.open(QIODevice::ReadOnly)) linha = QString::fromLatin1(f.readLine()).trimmed();
  }
  // Each weight is read once, also when the confirmation it starts runs
  // the event loop: the file goes before anything is decided.
  QFile::remove(arquivo);
  labelling::EstadoLeitura e = EstadoDaLeitura();
  const labelling::ResultadoArquivo r = labelling::LeituraArquivoBalanca(
      linha, Texto(qryBalanca, QStringLiteral("NOME_MODELO_BALANCA")), OrigemDaLinha(), ContextoLeitura(), e);
  GuardaEstadoDaLeitura(e);
  if (!r.lido) return;
  lblPesoBruto->setText(r.textoBruto);
  leituraExibida_ = LeituraExibida{r.textoBruto, r.peso};
  if (!verifica_tara) Atualiza_Tara();
  double tara = 0.0;
  rtl::TryStrToFloat(lblTara->text().trimmed(), tara, labelling::SeparadoresLeitura());
  Peso_Gravar = labelling::PesoLiquidoArquivo(r.peso, tara);
  lblPesoLiq->setText(
      rtl::FormatFloat(QStringLiteral("###0.000"), Peso_Gravar, labelling::SeparadoresLeitura()));
  MostraConfirmacao(r.confirmacao);
  if (r.pesagemAceita) PesagemAceita();
}

void TF_ImpressaoEtiquetas::PesagemAceita() {
  if (CheckBox2->isChecked()) b_Liga->setChecked(false);
  if (Operacao != u"RE" && OrigemDaLinha() != u"T" && generica == 0) VerificaQuantidadeProduzida();
  if (CheckBox2->isChecked()) {
    BitBtn31Click(BitBtn3);
    if (parametrizado) b_Liga->setChecked(true);
  } else if (contador_botao == 1) {
    BitBtn31Click(BitBtn3);
  }
}

bool TF_ImpressaoEtiquetas::PesoPadraoAutomatico() {
  return labelling::PesoPadraoAutomatico(
      Aberta(Q_DetalhesProduto),
      static_cast<int>(Campo(Q_DetalhesProduto, QStringLiteral("PERMITE_PESO_PADRAO"))),
      Texto(Q_DetalhesProduto, QStringLiteral("TIPO_PESO_PADRAO")), static_cast<int>(loteSobra));
}

bool TF_ImpressaoEtiquetas::PesagemPorComando(QObject* Sender) {
  if (parametroPeriferico.protocoloBalancaPrix != 1 || Sender == ComDataPacketBalanca ||
      CheckBox5->isChecked())
    return false;
  Nova_Pesagem = true;
  // The answer to the press is the box's weight: it is read even when the
  // product entry has just disarmed the weighing.
  pesagemAtiva = true;
  devices::SerialPort* porta = ComDataPacketBalanca->port();
  if (porta && porta->connected()) {
    char comando = static_cast<char>(parametroPeriferico.ComandoLeituraPrix);
    porta->write(QByteArray(&comando, 1));
  }
  return true;
}

// ---- the barcode reader -------------------------------------------------------

void TF_ImpressaoEtiquetas::DataPacketLeitorPacket(const QString& Str) {
  b_Liga->setChecked(false);
  Edit2->clear();
  Label5->clear();
  TolvekSpinEdit1->setValue(0);
  // The packet keeps the reader's start and stop strings (STX ... CR LF):
  // every control character goes with the blanks.
  DadosEntrada = rtl::Trim(Str);
  if (DadosEntrada.isEmpty()) return;
  AtivaDescarteNulosLeitor();
  TrataCodigoLido();
  LimpaBufferLeitor();
  DadosEntrada.clear();
}

void TF_ImpressaoEtiquetas::TrataCodigoLido() {
  if (DadosEntrada.isEmpty() || !Edit2->isEnabled()) return;
  if (IdentificaProdutoPorGTIN()) {
    codigo_produto_old.clear();
    LocalizaProdutoGTIN(DadosEntrada);
    TimerLeitorUSB->setEnabled(false);
    return;
  }
  Edit2->setText(rtl::Trim(DadosEntrada));
  Edit2Exit();
}

void TF_ImpressaoEtiquetas::AtivaDescarteNulosLeitor() {
  try {
    if (ComPortLeitor) ComPortLeitor->setDiscardNull(true);
  } catch (const std::exception&) {
  }
}

void TF_ImpressaoEtiquetas::LimpaBufferLeitor() {
  try {
    if (!ComPortLeitor) return;
    ComPortLeitor->clearBuffers(true, true);
    ComPortLeitor->setDiscardNull(false);
  } catch (const std::exception&) {
  }
}
