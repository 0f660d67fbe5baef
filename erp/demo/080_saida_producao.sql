-- The production exit label screen's demo: the movement types of
-- production, reprocess and reclassification with their species, in the
-- company's production parameters; automatic printing off; the cattle-side
-- parameters.
INSERT INTO kovar_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie, especie_relacionada)
VALUES (61, 'PRODUCAO', 'PRD', NULL), (62, 'REPROCESSAMENTO', 'RPR', NULL), (63, 'RECLASSIFICACAO', 'RCL', NULL)
ON CONFLICT DO NOTHING;
UPDATE kovar_pcp.parametros
   SET producao = 61, reprocessamento = 62, reclassificacao = 63,
       impressao_automatica_producao = 0, impressao_automatica_miudos = 0, impressao_automatica_tendal = 0,
       utiliza_controle_paradas = 0
 WHERE id_parametros = 1 AND producao IS NULL;
INSERT INTO kovar_pec.parametros (codigo_empresa, habilitado_ue) VALUES (1, 0)
ON CONFLICT DO NOTHING;
