-- Tables of the frame: companies, global configuration, employees, the
-- companies each user may use, and the friendly texts of raw error messages.

CREATE TABLE IF NOT EXISTS kovar_fis.empresa (
  codigo_empresa numeric(6) PRIMARY KEY,
  razao_social varchar(200) NOT NULL,
  nome_fantasia varchar(200),
  cnpj varchar(20),
  sif varchar(20)
);

-- Global configuration: one row.
CREATE TABLE IF NOT EXISTS kovar.config_kovar (
  id_config_kovar numeric(1) PRIMARY KEY DEFAULT 1 CHECK (id_config_kovar = 1),
  versao_controle_estoque numeric(2),
  arquivo_balanca varchar(500),
  utiliza_rendimento numeric(1),
  permite_data_abate_impres_etq numeric(1),
  utiliza_wf_producao numeric(1)
);

CREATE SEQUENCE IF NOT EXISTS kovar_rh.sq_funcionario;
CREATE TABLE IF NOT EXISTS kovar_rh.funcionario (
  id_funcionario numeric(10) PRIMARY KEY DEFAULT nextval('kovar_rh.sq_funcionario'),
  nome varchar(200),
  username varchar(128) UNIQUE,
  codigo_empresa numeric(6),
  imprimir_etiqueta_desossa numeric(1),
  imprimir_etiqueta_miudos numeric(1),
  imprimir_etiqueta_tendal numeric(1),
  imprimir_etiqueta_embutidos numeric(1),
  imprimir_etiq_industrializado numeric(1),
  permite_impressao_2_via numeric(1),
  permite_alterar_lote_imp_eqta numeric(1),
  utiliza_peso_padrao numeric(1),
  solicita_senha_altera_lote numeric(1)
);

-- The companies a database user may use (KOVAR.PERMISSAO_EMPRESA).
CREATE TABLE IF NOT EXISTS kovar.usuario_empresa (
  usuario varchar(128) NOT NULL,
  codigo_empresa numeric(6) NOT NULL REFERENCES kovar_fis.empresa,
  PRIMARY KEY (usuario, codigo_empresa)
);

-- Raw-message patterns (LIKE, ignoring case) and the text operators see.
-- The lowest ordem that matches wins.
CREATE TABLE IF NOT EXISTS kovar.mensagem_erro (
  ordem numeric(6) PRIMARY KEY,
  padrao varchar(400) NOT NULL,
  mensagem varchar(4000) NOT NULL
);
INSERT INTO kovar.mensagem_erro (ordem, padrao, mensagem) VALUES
  (10, '%duplicate key value violates unique constraint%', 'Registro já cadastrado!'),
  (11, '%ORA-00001%', 'Registro já cadastrado!'),
  (20, '%violates foreign key constraint%is still referenced%', 'Registro não pode ser excluído: existem registros dependentes!'),
  (21, '%ORA-02292%', 'Registro não pode ser excluído: existem registros dependentes!'),
  (30, '%violates foreign key constraint%', 'Registro relacionado não encontrado!'),
  (31, '%ORA-02291%', 'Registro relacionado não encontrado!'),
  (40, '%violates not-null constraint%', 'Campo obrigatório não informado!'),
  (41, '%ORA-01400%', 'Campo obrigatório não informado!'),
  (50, '%value too long for type%', 'Valor maior que o tamanho permitido!'),
  (51, '%ORA-12899%', 'Valor maior que o tamanho permitido!'),
  (60, '%permission denied%', 'Usuário sem permissão para esta operação!'),
  (61, '%ORA-01031%', 'Usuário sem permissão para esta operação!'),
  (70, '%deadlock detected%', 'Registro em uso por outro usuário. Tente novamente!'),
  (71, '%could not obtain lock%', 'Registro em uso por outro usuário. Tente novamente!'),
  (72, '%ORA-00054%', 'Registro em uso por outro usuário. Tente novamente!'),
  (80, '%server closed the connection%', 'Conexão com o banco de dados perdida!'),
  (81, '%no connection to the server%', 'Conexão com o banco de dados perdida!'),
  (82, '%ORA-03113%', 'Conexão com o banco de dados perdida!'),
  (90, '%violates check constraint%', 'Valor inválido para o campo!'),
  (91, '%ORA-02290%', 'Valor inválido para o campo!')
ON CONFLICT (ordem) DO NOTHING;
