-- Hook racks in the demo: the rack label (the rack's id as its barcode, its
-- pieces, net weight and opening) printed with the first piece of each rack
-- at the hook-rack screen, and again from its F9 dialog.
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta,
                                  layout_etiqueta_300dpi)
VALUES (40, 'ETIQUETA GANCHEIRA', 1, 1,
        'SELECT p.id_pallet PALLET, count(q.id_quarteio) PECAS, to_char(coalesce(sum(q.peso), 0), ''FM99990.000'') PESO, '
        'to_char(p.data_abertura, ''DD/MM/YYYY HH24:MI'') ABERTURA '
        'FROM kovar_pcp.pallet p LEFT JOIN kovar_pcp.quarteio q ON q.id_pallet = p.id_pallet AND q.data_estorno IS NULL '
        'WHERE p.id_pallet = :ID_PALLET GROUP BY p.id_pallet, p.data_abertura',
        '^XA^CI28^FO40,30^A0N,50,50^FDGANCHEIRA <<PALLET>>^FS^FO40,100^A0N,30,30^FDPecas: <<PECAS>>  Peso: <<PESO>> kg^FS'
        '^FO40,140^A0N,30,30^FDAbertura: <<ABERTURA>>^FS^FO40,190^BY2^BCN,80,Y,N,N^FD<<PALLET>>^FS^XZ',
        '^XA^CI28^FO60,45^A0N,75,75^FDGANCHEIRA <<PALLET>>^FS^FO60,150^A0N,45,45^FDPecas: <<PECAS>>  Peso: <<PESO>> kg^FS'
        '^FO60,210^A0N,45,45^FDAbertura: <<ABERTURA>>^FS^FO60,285^BY3^BCN,120,Y,N,N^FD<<PALLET>>^FS^XZ')
ON CONFLICT DO NOTHING;
UPDATE kovar_pcp.parametros SET layout_gancheira = 40, imprimir_etq_gancheira_pallet = 1
 WHERE codigo_empresa = 1 AND layout_gancheira = 1;
