-- The industrial containers a product may be weighed in at the label station.
INSERT INTO kovar_pcp.recipiente_industrial (id_recipiente_industrial, codigo, descricao, peso)
VALUES (1, 10, 'TAMBOR INOX', 10.000), (2, 20, 'CARRINHO INOX', 25.000)
ON CONFLICT DO NOTHING;
