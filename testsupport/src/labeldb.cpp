/*
 * Gives label tests a database that records the use of label layouts, with the global
 * DataModule_Library connected to it. The constructor installs the recording procedure, opens the
 * connection and sets the environment; usesOf and resetUses then read and clear the record. The
 * data module and the variables belong to the whole process, so two benches must not live at once.
 */
#include "testsupport/labeldb.h"

#include <QFile>

#include "frame/datamodule_library.h"

namespace labeltest {

LabelBench::LabelBench() {
  // The procedure adds a row per call and also stamps data_utilizacao, so calls can be counted,
  // which the date alone would not allow.
  db_.exec(QStringLiteral(
      "CREATE TABLE public.uso_layout_teste (id_layout_exp numeric, quando timestamp DEFAULT "
      "clock_timestamp());"
      "GRANT SELECT, INSERT, DELETE ON public.uso_layout_teste TO \"KOVAR_USER\", \"KOVAR_ROTINAS\";"
      "CREATE OR REPLACE PROCEDURE pkg_layout_exp.setar_data_utilizacao(p_id_layout_exp numeric) "
      "LANGUAGE plpgsql AS $$ BEGIN "
      "  INSERT INTO public.uso_layout_teste (id_layout_exp) VALUES (p_id_layout_exp);"
      "  UPDATE kovar_ven.layout_exp SET data_utilizacao = clock_timestamp()::timestamp(0) WHERE id_layout_exp = "
      "p_id_layout_exp;"
      "END $$;"));
  handle_ = db_.connectAdmin();
  // The last argument, false, keeps the setting for the session rather than for one transaction.
  handle_->execute(QStringLiteral("SELECT set_config('pkg_kovar.empresa', '1', false)"));
  qputenv("ClientName", station().toLatin1());
  if (!DataModule_Library) DataModule_Library = new TDataModule_Library;
  DataModule_Library->Database1.setHandle(handle_.get());
  setStationMap({});
}

LabelBench::~LabelBench() {
  if (DataModule_Library) {
    DataModule_Library->Database1.close();
    delete DataModule_Library;
    DataModule_Library = nullptr;
  }
  qunsetenv("KOVAR_STATION_MAP");
  qunsetenv("ClientName");
}

void LabelBench::setStationMap(const QString& text) {
  const QString path = dir_.filePath(QStringLiteral("station-map.ini"));
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
  qputenv("KOVAR_STATION_MAP", path.toLocal8Bit());
}

int LabelBench::usesOf(double idLayout) {
  db::Query q(DataModule_Library->Database1);
  q.setSQL(QStringLiteral("SELECT count(*) N FROM public.uso_layout_teste WHERE id_layout_exp = :id"));
  q.ParamByName(QStringLiteral("id")).setAsFloat(idLayout);
  q.Open();
  return int(q.FieldByName(QStringLiteral("N")).AsInteger());
}

void LabelBench::resetUses() { db_.exec(QStringLiteral("DELETE FROM public.uso_layout_teste")); }

}  // namespace labeltest
