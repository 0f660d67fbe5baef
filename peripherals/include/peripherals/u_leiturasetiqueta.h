#pragma once
// What a label job reads once. Nothing of it changes while a job runs (the
// layouts, the company, the station's printer resolution, its balance id and
// its port map), so each is read on first use and kept for the job's other
// labels; per label only the statements the label itself needs remain.
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "peripherals/u_layoutetiqueta.h"
#include "printing/stationmap.h"
#include "rtl/variant.h"

// A row of KOVAR_VEN.LAYOUT_EXP as the label printers use it.
struct TLayoutEtiqueta {
  bool existe = false;
  QString idLayoutExp;  // ID_LAYOUT_EXP as the database writes it
  QString descricao;
  QString sql;
  rtl::Variant ativo;
  int novoLayout = 0;  // NVL(NOVO_LAYOUT, 0)
  QString modelo203;   // LAYOUT_ETIQUETA
  QString modelo300;   // LAYOUT_ETIQUETA_300dpi
  QString modelo600;   // LAYOUT_ETIQUETA_600dpi
};

namespace db {
class Query;
class QueryBatch;
}  // namespace db

class TLeiturasEtiqueta {
 public:
  // banco: the database the layouts are read from (the job's).
  explicit TLeiturasEtiqueta(QString banco);
  ~TLeiturasEtiqueta();

  // Adds to a batch what a label reads here and is not read yet: the
  // company and these layouts. Nothing a label
  // writes changes them, so the readings are kept until asked for.
  void Antecipar(db::QueryBatch& lote, const std::vector<double>& layouts);
  // The same for the station's printer resolution (it needs the company).
  void AnteciparResolucao(db::QueryBatch& lote);
  // The layout row when it has been read already; nullptr otherwise.
  const TLayoutEtiqueta* LayoutLido(double idLayout) const;

  // The layout row by id (existe False when there is none).
  const TLayoutEtiqueta& Layout(double idLayout);
  // The field rows of a fixed layout, in record and field order.
  const std::vector<TCampoLayout>& CamposLayout(double idLayout);
  // The station's printer resolution ("1" when the station has no row).
  QString Resolucao();
  // The current company (EmpresaAtual).
  rtl::Variant Empresa();
  // ID_PARAMETRO_BALANCA of the station as text; empty when none.
  rtl::Variant Maquina();
  // CODIGO_EMPRESA of a production line.
  rtl::Variant EmpresaDaLinha(double idLinhaProducao);
  // The station map (port names to devices).
  const printing::StationMap& MapaEstacao();

 private:
  QString banco_;
  std::map<double, TLayoutEtiqueta> layouts_;
  std::map<double, std::vector<TCampoLayout>> campos_;
  std::optional<QString> resolucao_;
  std::optional<rtl::Variant> empresa_;
  std::optional<rtl::Variant> maquina_;
  std::map<double, rtl::Variant> empresasDasLinhas_;
  std::optional<printing::StationMap> mapa_;
  // Read ahead by a batch, taken when first asked for.
  std::unique_ptr<db::Query> empresaLendo_;
  std::unique_ptr<db::Query> resolucaoLendo_;
  std::map<double, std::unique_ptr<db::Query>> layoutsLendo_;
};
