/*
 * Opens a database handle and prepares it as a station's session: the general setup first, then
 * the company and the session key, both taken from one query.
 */
#include "testsupport/stationsession.h"

#include "frame/datamodule_library.h"

namespace testsupport {

void PreparaEstacao(db::Handle& handle, double empresa) {
  TDataModule_Library::PreparaSessao(handle);
  db::Database banco(QStringLiteral("Estacao"));
  banco.setHandle(&handle);
  bool dada = false;
  QString chave;
  {
    db::Query q(banco);
    q.setSQL(
        QStringLiteral("SELECT kovar.permissao_empresa(:empresa) P, kovar.session_key() CHAVE FROM dual"));
    q.ParamByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.Open();
    dada = q.FieldByName(QStringLiteral("P")).AsInteger() == 1;
    chave = q.FieldByName(QStringLiteral("CHAVE")).AsString();
  }
  banco.close();
  // The company is set only when permissao_empresa returned 1; the key is stored in both cases.
  if (dada) TDataModule_Library::PoeEmpresa(handle, empresa);
  TDataModule_Library::GuardaChave(handle, chave);
}

std::unique_ptr<db::Handle> connectStation(const db::ConnParams& params, double empresa) {
  auto handle = db::Handle::connect(params);
  PreparaEstacao(*handle, empresa);
  return handle;
}

}  // namespace testsupport
