-- The label station's login: a production location with the demo users at
-- it (the company does not produce by location until its switch is set).
INSERT INTO kovar_pcp.local_producao (id_local_producao, descricao) VALUES (1, 'MESA DE EMBALAGEM 01')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.local_producao_usuario (id_parametros, id_local_producao, usuario)
SELECT 1, 1, u FROM unnest(ARRAY['OPER1', 'OPER2', 'SUPERV1']) u
ON CONFLICT DO NOTHING;
UPDATE kovar_pcp.parametros SET producao_por_local = 0 WHERE id_parametros = 1 AND producao_por_local IS NULL;
