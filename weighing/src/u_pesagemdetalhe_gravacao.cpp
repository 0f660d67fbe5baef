// The record of a confirmed piece and its stock label.
//
// The screens' block runs as one statement: the ids are drawn, the rack row
// (G, C: a rack's first piece), the weighing row and the box row written and
// linked together, so the record costs one round trip and stands or falls
// whole. Labels are requested only once it is committed: a label started
// before a failed commit would print a box or a rack that does not exist.
#include "db/database.h"
#include "devices/serialport.h"
#include "frame/u_commitconfirmado.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem.h"
#include "frame/u_mensagem_padrao.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "weighing/u_consultaregras.h"
#include "weighing/u_entradapesagem.h"
#include "weighing/u_gravacaopesagem.h"
#include "weighing/u_pesagemdetalhe.h"

namespace {

// CTE p holds the drawn ids and the typed parameters once; MATERIALIZED keeps it from being
// evaluated again, so the inserts share the same ids. The CASTs give a type to parameters that
// arrive null. PostgreSQL runs the inserting CTEs whether or not they are read, so grava_caixa and
// inseri_pallet decide in their WHERE clauses. The piece takes its box id from what caixa
// returned: with grava_caixa 0 it is null. The final SELECT still returns the drawn
// id_lote_entrada, so that number alone does not prove that a box exists.
const QString kSqlGravaDados = QStringLiteral(R"SQL(WITH p AS MATERIALIZED (
  SELECT nextval('kovar_pcp.sq_quarteio') id_quarteio, nextval('kovar_pcp.sq_lote_entrada') id_lote_entrada,
         trim(user) usuario,
         CAST(:codigo_almoxarifado AS numeric) codigo_almoxarifado,
         CAST(:id_endereco_almoxarifado AS numeric) id_endereco_almoxarifado,
         CAST(:sequencial_produto AS numeric) sequencial_produto,
         CAST(:id_carcaca_pesagem AS numeric) id_carcaca_pesagem,
         CAST(:data_movimentacao AS timestamp) data_movimentacao,
         CAST(:peso AS numeric) peso, CAST(:tara AS numeric) tara,
         CAST(:id_linha_producao AS numeric) id_linha_producao,
         CAST(:forma_pesagem AS varchar) forma_pesagem, CAST(:tipo_peca AS numeric) tipo_peca,
         CAST(:id_registro_abate AS numeric) id_registro_abate, CAST(:banda AS numeric) banda,
         CAST(:origem AS varchar) origem, CAST(:historico_estoque AS varchar) historico_estoque,
         CAST(:id_pallet AS numeric) id_pallet, CAST(:nome_terminal AS varchar) nome_terminal,
         CAST(:id_tabela_pcp_quarteio AS numeric) id_tabela_pcp_quarteio,
         CAST(:numero_caixa AS varchar) numero_caixa, CAST(:tipo_movimento AS numeric) tipo_movimento,
         CAST(:especie_movimento AS varchar) especie_movimento,
         CAST(:data_validade AS timestamp) data_validade, CAST(:tara_total AS numeric) tara_total,
         CAST(:tara_embalagem AS numeric) tara_embalagem, CAST(:tara_caixa AS numeric) tara_caixa,
         (SELECT NULLIF(l.id_idioma, 0) FROM kovar_ven.layout_exp l
           WHERE l.id_layout_exp = CAST(:id_layout AS numeric)) id_idioma,
         CAST(:data_abate AS timestamp) data_abate, CAST(:codigo_sif AS varchar) codigo_sif,
         CAST(:id_camara AS numeric) id_camara, CAST(:id_tabela_pcp AS numeric) id_tabela_pcp,
         CAST(:id_parametro_lote AS numeric) id_parametro_lote,
         CAST(:id_item_tabela_pcp AS numeric) id_item_tabela_pcp,
         CAST(:grava_caixa AS integer) grava_caixa, CAST(:inseri_pallet AS integer) inseri_pallet,
         CAST(:id_camara_pallet AS numeric) id_camara_pallet, CAST(:situacao_pallet AS varchar) situacao_pallet,
         CAST(:desmontar_automatico AS numeric) desmontar_automatico
    FROM dual),
pallet AS (
  INSERT INTO kovar_pcp.pallet (id_pallet, sequencial_produto, id_endereco_almoxarifado, id_camara, data_abertura,
                                data_encerramento, usuario_abertura, usuario_encerramento, destino, situacao,
                                codigo_almoxarifado, codigo_cliente, id_contrato, peso, data_alocacao,
                                usuario_alocacao, id_ordem_venda, id_destino_abate, desmontar_automatico, tipo,
                                nome_terminal)
  SELECT id_pallet, NULL, id_endereco_almoxarifado, id_camara_pallet, LOCALTIMESTAMP(0), LOCALTIMESTAMP(0), usuario,
         usuario, 'PRD', situacao_pallet, codigo_almoxarifado, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
         desmontar_automatico, 'M', nome_terminal
    FROM p WHERE inseri_pallet = 1
  RETURNING id_pallet),
caixa AS (
  INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso,
                                      tipo_movimento, especie_movimento, data_validade, quantidade, tipo_embalagem,
                                      tara_total, reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa,
                                      id_idioma, data_impressa, codigo_sif, codigo_almoxarifado,
                                      id_endereco_almoxarifado, id_camara, quarteio, id_lote_anterior, data_abate,
                                      id_item_recepcao_produto, id_tabela_pcp, corte_menor, quarteio_sem_corte_menor,
                                      id_gancheira, quantidade_gancheira, id_pallet, nome_terminal, id_parametro_lote,
                                      id_linha_producao, id_item_tabela_pcp)
  SELECT id_lote_entrada, numero_caixa, date_trunc('day', data_movimentacao), sequencial_produto, peso, tipo_movimento,
         especie_movimento, data_validade, 1, 1, tara_total, 0, 1, 0, tara_embalagem, tara_caixa, id_idioma,
         data_abate, codigo_sif, codigo_almoxarifado, id_endereco_almoxarifado, id_camara, 1, NULL, data_abate, NULL,
         id_tabela_pcp, CASE WHEN forma_pesagem = 'C' THEN 1 ELSE 0 END,
         CASE WHEN forma_pesagem = 'C' THEN 0 ELSE 1 END, NULL, NULL, id_pallet, nome_terminal, id_parametro_lote,
         id_linha_producao, id_item_tabela_pcp
    FROM p WHERE grava_caixa = 1
  RETURNING id_lote_entrada),
peca AS (
  INSERT INTO kovar_pcp.quarteio (id_quarteio, codigo_almoxarifado, id_endereco_almoxarifado, sequencial_produto,
                                  id_carcaca_pesagem, data_movimentacao, peso, tara, usuario_criacao,
                                  id_linha_producao, forma_pesagem, tipo_peca, id_lote_entrada_saida,
                                  id_registro_abate, banda, origem, historico_estoque, id_pallet, nome_terminal,
                                  id_tabela_pcp, id_lote_entrada, id_lote_anterior)
  SELECT id_quarteio, codigo_almoxarifado, id_endereco_almoxarifado, sequencial_produto, id_carcaca_pesagem,
         data_movimentacao, peso, tara, usuario, id_linha_producao, 'Q', tipo_peca, NULL, id_registro_abate, banda,
         origem, historico_estoque, id_pallet, nome_terminal, id_tabela_pcp_quarteio,
         (SELECT id_lote_entrada FROM caixa), NULL
    FROM p
  RETURNING id_quarteio)
SELECT p.id_quarteio, p.id_lote_entrada, nvl(p.id_idioma, 0) id_idioma,
       (SELECT count(*) FROM caixa) caixas, (SELECT count(*) FROM pallet) pallets, (SELECT count(*) FROM peca) pecas
  FROM p)SQL");

// "Empty when 0": a zero key binds as null.
void BindChave(db::Param& p, double v) {
  // In this class 0 stands for "no key". Stored as 0, it would read as a link to a row numbered 0.
  if (v == 0)
    p.clear();
  else
    p.setAsFloat(v);
}

// A date that is not known is stored as null.
void BindData(db::Param& p, const rtl::Variant& v) {
  if (v.isEmpty())
    p.clear();
  else
    p.setAsDateTime(v.toDateTime());
}

// Reads a field of the current row and gives null when the query is absent, closed or empty, so
// GravaPesagem can ask for optional settings without testing the list first.
rtl::Variant CampoAtual(db::Query* q, const QString& nome) {
  if (!q || !q->Active() || q->IsEmpty()) return rtl::Variant::null();
  return q->FieldByName(nome).AsVariant();
}

// Null counts as 0, so a flag that was not set fails both the "== 1" and the "!= 0" tests.
double Numero(const rtl::Variant& v) { return v.isEmpty() ? 0.0 : v.toDouble(); }

// The error's text through the ERP's message package; the raw text when the
// package cannot be asked (a lost connection).
QString TextoDoErro(const QString& texto) {
  // This runs inside catch blocks and itself needs the database. An exception escaping from here
  // would replace the error being reported.
  try {
    return MensagemPkg(texto);
  } catch (const std::exception&) {
    return texto;
  }
}

}  // namespace

// Has to run before GravaPesagem, which binds its parameters by the names in this text.
void TF_PesagemDetalhe::PreparaGravacao() { Q_GravaDados->setSQL(kSqlGravaDados); }

QString TF_PesagemDetalhe::TextoEtiquetaSemLayoutQuarteio() {
  return QStringLiteral(
      "É necessário configurar o Layout de Etiqueta do Quarteio no Cadastro de Parâmetros de Produção!!!");
}

// Returns false in one case, when ValidaBaixaPA refuses the piece. A failed write on Q or G is
// reported here and still returns true, so true does not mean that the piece was recorded; G and C
// also set erro. On C a failed write is thrown on to the caller, as is an EAbort on the three
// screens. The order is fixed: number, check, write, commit, labels.
bool TF_PesagemDetalhe::GravaPesagem() {
  const TelaPesagem tela = Tela();
  const bool q = tela == TelaPesagem::Quarteio;
  const bool g = tela == TelaPesagem::Gancheira;
  const bool c = tela == TelaPesagem::CorteMenor;

  // The box number.
  if (!g || ProcessoEtiqueta) U.CodigoFabrica = LinhaEntrada(QStringLiteral("CODIGO_FABRICA")).toString();
  // The number comes from a sequence and is drawn before the check and the transaction, so a
  // refused or failed piece leaves a gap in the numbering. Without ProcessoEtiqueta the piece
  // keeps the code already held in CodBarra.
  if (ProcessoEtiqueta) {
    const double n = ProximoSequencial(QStringLiteral("KOVAR_PCP.SQ_NUMERO_CAIXA"));
    U.NumeroEtiqueta = weighing::NumeroCaixaPesagem(
        n, CampoAtual(Q_ParametroNumeroEtiqueta, QStringLiteral("FORMATO_NUMERO_CAIXA")).toString(),
        Numero(CampoAtual(Q_ParametroNumeroEtiqueta, QStringLiteral("IMPRIME_EMPRESA"))) == 1,
        U.CodigoFabrica);
  } else {
    U.NumeroEtiqueta = CodBarra;
  }
  // A piece with no slaughter record (0) skips the check. It comes before the transaction, so a
  // refusal leaves no row behind.
  if (U.IdRegistroAbate != 0 && !ValidaBaixaPA(U.TipoPeca, U.Banda, seq_produto, U.IdRegistroAbate))
    return false;

  // Only G looks the order item up here. The other screens bind whatever these two fields already
  // hold. It must come before the binding below.
  if (g) {
    const weighing::ItemOrdemProduto item =
        weighing::ItemDaOrdemDoProduto(BancoDaBiblioteca(), QString::number(OrdemEntrada()), seq_produto);
    id_parametro_lote = item.id_parametro_lote;
    id_item_tabela_pcp = item.id_item_tabela_pcp;
  }

  // G and C write a box for their pieces. On Q the product's form of movement decides, and a null
  // form reaches the rule as empty text.
  const bool gravaCaixa = !q || weighing::QuarteioGravaCaixa(
                                    CampoAtual(Q_Produto, QStringLiteral("FORMA_MOVIMENTACAO")).toString());
  // Kept in a local because IniciandoNovoPallet is cleared after the commit, while the label step
  // still needs to know that this piece opened the rack.
  const bool iniciaPallet = Perfil().gancheira && IniciandoNovoPallet;
  db::Database& banco = Q_GravaDados->database();
  // Declared outside the try block because the labels need them after the commit.
  double idQuarteio = 0;
  double idLoteEntrada = 0;
  double idIdioma = 0;
  try {
    // A transaction already open is joined, not nested. The commit or rollback below then ends it
    // together with whatever it already held.
    if (!banco.inTransaction()) banco.startTransaction();
    // Without a number yet, the rack gets one here, since the rack row, the box and the piece are
    // bound with the same id_pallet.
    if (Perfil().gancheira && id_pallet == 0)
      id_pallet = ProximoSequencial(QStringLiteral("KOVAR_PCP.SQ_PALLET"));

    db::Query& b = *Q_GravaDados;
    const auto par = [&b](const char* nome) -> db::Param& { return b.ParamByName(QLatin1String(nome)); };
    rtl::DateTime agora;
    // C files the piece under the movement's day with the current time: a movement of 45000.8
    // recorded at 06:00 gives 45000 + 0.25 = 45000.25. Its lists filter on that day, so a piece
    // entered for an earlier day shows there. Q and G take the server's date and time.
    if (c) {
      agora = rtl::DateTime{rtl::Trunc(U.DataMovimento.days) + rtl::Time().days};
    } else {
      agora = DataHoraServidor();
    }
    par("codigo_almoxarifado").setAsFloat(codigo_almox);
    par("id_endereco_almoxarifado").setAsFloat(id_endereco_almox);
    par("sequencial_produto").setAsFloat(seq_produto);
    BindChave(par("id_carcaca_pesagem"), U.IdCarcacaPesagem);
    par("data_movimentacao").setAsDateTime(agora);
    par("peso").setAsFloat(U.PesoLido);
    par("tara").setAsFloat(valor_tara);
    par("id_linha_producao").setAsFloat(U.IdLinhaProducao);
    if (q)
      par("forma_pesagem").setAsString(QStringLiteral("Q"));
    else
      par("forma_pesagem").clear();
    par("tipo_peca").setValue(weighing::TipoPecaGravado(U.TipoPeca));
    BindChave(par("id_registro_abate"), U.IdRegistroAbate);
    BindChave(par("banda"), U.Banda);
    // The lists of the screens select by this letter: Q for the quartering grid, G and C for their
    // rack grids. A piece stored under another letter would vanish from its own grid.
    par("origem").setAsString(q ? QStringLiteral("Q") : g ? QStringLiteral("G") : QStringLiteral("C"));
    par("historico_estoque").setAsString(U.HistoricoEstoque);
    if (q)
      par("id_pallet").clear();
    else
      par("id_pallet").setAsFloat(id_pallet);
    par("nome_terminal").setAsString(nomeTerminal);
    // On C the order is stored on the box alone, and the rack list reads the box's order first.
    // The other screens store it on both rows.
    if (c)
      par("id_tabela_pcp_quarteio").clear();
    else
      BindChave(par("id_tabela_pcp_quarteio"), OrdemEntrada());
    par("numero_caixa").setAsString(U.NumeroEtiqueta);
    par("tipo_movimento").setAsFloat(tipo_movimento_entrada);
    par("especie_movimento").setAsString(especie_movimento);
    par("data_validade")
        .setAsDateTime(weighing::DataValidadeCaixa(U.DataAbate, U.DataMovimento, U.DiasValidade));
    par("tara_total").setAsFloat(tara_produto);
    par("tara_embalagem").setAsFloat(tara_embalagem);
    par("tara_caixa").setAsFloat(tara_caixa);
    par("id_layout").setAsFloat(id_layout);
    BindData(par("data_abate"), U.DataAbate);
    par("codigo_sif").setAsString(CampoAtual(Q_ParametroNumeroEtiqueta, QStringLiteral("SIF")).toString());
    // Chamber of the address row that is current in the list, or null if the list is closed or
    // empty. The box takes it on the three screens, the rack row on G alone.
    const rtl::Variant camara = CampoAtual(Q_Enderecamento, QStringLiteral("ID_CAMARA"));
    par("id_camara").setValue(camara);
    // C takes the order from the field on the screen and the others from the entry. An empty field
    // is stored as null.
    if (c) {
      const QString digitada = edtOrdemProducao->text().trimmed();
      if (digitada.isEmpty())
        par("id_tabela_pcp").clear();
      else
        par("id_tabela_pcp").setAsFloat(rtl::StrToFloat(digitada));
    } else {
      BindChave(par("id_tabela_pcp"), OrdemEntrada());
    }
    BindChave(par("id_parametro_lote"), id_parametro_lote);
    BindChave(par("id_item_tabela_pcp"), id_item_tabela_pcp);
    // The statement tests these two for exactly 1, so they are bound as 1 or 0 and not left null.
    par("grava_caixa").setAsInteger(gravaCaixa ? 1 : 0);
    par("inseri_pallet").setAsInteger(iniciaPallet ? 1 : 0);
    if (g)
      par("id_camara_pallet").setValue(camara);
    else
      par("id_camara_pallet").clear();
    // These values reach the rack row only when inseri_pallet is 1. For later pieces of the rack
    // they are bound but not used.
    par("situacao_pallet").setAsString(g ? QStringLiteral("C") : QStringLiteral("E"));
    par("desmontar_automatico").setAsFloat(g ? U.DesmontarGancheiraAutomatica : 1);
    // Open is what executes the inserts, as the statement ends in a SELECT. From here to the
    // commit the rows exist only inside the transaction.
    b.Open();
    idQuarteio = b.FieldByName(QStringLiteral("ID_QUARTEIO")).AsFloat();
    idLoteEntrada = b.FieldByName(QStringLiteral("ID_LOTE_ENTRADA")).AsFloat();
    // 0 means that the layout has no language of its own: the statement turns a 0 into null on the
    // box and back into 0 here.
    idIdioma = b.FieldByName(QStringLiteral("ID_IDIOMA")).AsFloat();
    b.Close();
    // A COMMIT whose reply was lost: the weighing row tells what became of it.
    CommitConfirmado(
        banco,
        [&] {
          // The rack, box and weighing rows come from one statement, so finding the weighing row
          // is enough to know that the others were committed too. This is why idQuarteio must be
          // read before the commit.
          return ExisteRegistro(
              banco, QStringLiteral("SELECT 1 FROM kovar_pcp.quarteio WHERE id_quarteio = :id"), idQuarteio);
        },
        lblMensagem);
  } catch (const rtl::EAbort&) {
    // EAbort is the silent exception: undone and passed on without a message. This handler has to
    // stay ahead of the general one, which would otherwise show it as an error.
    banco.rollback();
    throw;
  } catch (const std::exception& e) {
    // Still unknown: the operator is told which box to look for, in the
    // station's own words (no database to ask for a friendlier text).
    const auto texto = [&] {
      // Built on demand, since TextoDoErro may query the database. C throws before asking for it
      // and leaves the message to its caller.
      return CommitEmDuvida(e) ? TextoCaixaTalvezSemEtiqueta(U.NumeroEtiqueta)
                               : TextoDoErro(QString::fromStdString(e.what()));
    };
    if (q) {
      MostrarMensagemPadrao(texto(), 12, true);
      banco.rollback();
      LimpaDadosCarcaca(true);
      return true;
    }
    // Set for G and C, not for Q, which has already returned. IniciandoNovoPallet is left as it
    // was, so after a failed first piece the next one still writes the rack row under the same
    // id_pallet.
    erro = true;
    banco.rollback();
    if (c) {
      pesandoNovoPallet = false;
      throw;
    }
    MostrarMensagemPadrao(texto(), 12, true);
    tmMensagem->setEnabled(true);
    lblContador->setText(QString::number(lblContador->text().toInt() + 1));
    return true;
  }
  // Only a committed rack row ends the rack's start: after a failed block
  // the rack's next piece writes it.
  if (iniciaPallet) IniciandoNovoPallet = false;

  // Recorded: now the labels.
  try {
    // The rack label comes out once, with the piece that wrote the rack row, and only if the
    // parameter asks for it. IniciandoNovoPallet is already false here, hence the local copy.
    if (g && iniciaPallet && Numero(ParametroEntrada(QStringLiteral("IMPRIMIR_ETQ_GANCHEIRA_PALLET"))) == 1)
      ImprimeEtiquetaPallet(id_pallet);
    // C prints a label for its pieces. Q and G print when the station labels everything, or when
    // it labels by product and this product asks for it.
    const bool etiqueta = c || ProcessoEtiqueta || (ProcessoEtiquetaProduto && produtoImprimeEtiqueta);
    // Without a box row idLoteEntrada is a drawn number that points to nothing, so no label may be
    // requested for it.
    if (etiqueta && gravaCaixa) {
      Imprime_Etiquetas(idLoteEntrada, idIdioma, 0, 0);
    } else if (!c) {
      // Changes the number for the message alone: the rows were committed above with the number
      // bound earlier.
      U.NumeroEtiqueta = weighing::NumeroEtiquetaMensagem(U.NumeroEtiqueta, edtManualID->text());
      lblMensagem->setText(weighing::TextoPesagemGravada(U.NumeroEtiqueta, U.Banda, U.TipoPeca, U.PesoLido));
    }
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // The piece stays recorded; its label can be printed again later.
    MostrarMensagemPadrao(TextoDoErro(QString::fromStdString(e.what())), 12, true);
  }
  // Counts the piece on the rack. btnGancheiraClick starts the count at 0 for a new rack, or at
  // QTD_PECAS when the last rack is continued. Text that is not a number counts as 0.
  if (g) {
    tmMensagem->setEnabled(true);
    lblContador->setText(QString::number(lblContador->text().toInt() + 1));
  }
  return true;
}

// Requests the label of one box, either the first print (p_setar2Via 0, as GravaPesagem calls it)
// or a second copy (1) with its reason. A missing or inactive layout ends in a message and a plain
// return, so the caller is not told that no label came out.
void TF_PesagemDetalhe::Imprime_Etiquetas(double p_id_lote_entrada, double p_id_idioma, double p_setar2Via,
                                          double p_idMotivo2Via) {
  const rtl::Variant empresa = LinhaEntrada(QStringLiteral("CODIGO_EMPRESA"));
  // The company's parameters are opened first, because the layout and its active flag are read
  // from them just below.
  if (TF_EntradaPesagem* e = Entrada()) e->AbreParametros(empresa);
  const rtl::Variant layout = ParametroEntrada(QStringLiteral("LAYOUT_QUARTEIO"));
  if (layout.isEmpty()) {
    MostrarMensagemTela(this, TextoEtiquetaSemLayoutQuarteio(), 15);
    return;
  }
  // Drops what is waiting in the scale's port, so that readings from before the label are not
  // taken for later ones. Stations without a serial port, or with the port closed, skip this.
  if (parametroPeriferico.TerminalSemPortaSerial == 0 && ComPortBalanca->connected())
    ComPortBalanca->clearBuffers();
  // Q asks for the state of the layout by its number, while the other screens use the flag that
  // came with the parameters. A null flag counts as inactive.
  const bool ativo = Tela() == TelaPesagem::Quarteio
                         ? LayoutExpAtivo(layout.toDouble()) != 0
                         : Numero(ParametroEntrada(QStringLiteral("ATIVO_QUARTEIO"))) != 0;
  if (!ativo) {
    const QString texto = TextoLayoutInativo(layout.toString());
    MostrarMensagemTela(this, Tela() == TelaPesagem::Quarteio ? rtl::TrimRight(texto) : texto, 15);
    return;
  }
  TEtiqueta etq;
  etq.imprimeTesteira = true;
  etq.geraLoteEntrada = false;
  etq.validaTesteira = false;
  etq.qtdEtiquetas = 1;
  etq.sqlFixaImpressao.clear();
  etq.portaImpressora = TextoPortaImpressora();
  etq.idLayoutImpressao = double(layout.toInt());
  // The label finds its box through this id, which is why GravaPesagem calls here only after the
  // commit.
  etq.idLoteEntrada = rtl::Variant(p_id_lote_entrada);
  etq.idIdioma = rtl::Variant(p_id_idioma);
  etq.nomeTerminal = nomeTerminal;
  etq.idLinhaProducao = 0;
  etq.codigoEmpresa = empresa;
  etq.numeroCaixa = QStringLiteral("ISENTO");
  if (p_setar2Via == 1) {
    // The copy carries the number of the box it reprints, whatever row the
    // weighing list is on; a box without a number is never numbered here.
    db::Query caixa(BancoDaBiblioteca());
    caixa.add(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = :id"));
    caixa.ParamByName(QStringLiteral("id")).setAsFloat(p_id_lote_entrada);
    caixa.Open();
    // If the box is not found or has no number, the copy keeps the "ISENTO" set above.
    if (!caixa.Eof() && !caixa.Fields(0).AsString().isEmpty()) etq.numeroCaixa = caixa.Fields(0).AsString();
    etq.seta2ViaImpressa = true;
    // The reason travels with a second copy only; on a first print the argument is ignored.
    etq.idMotivoSegundaVia = rtl::Variant(p_idMotivo2Via);
  }
  TGeraEtiquetaTesteira::CriarEtq(etq, false);
}
