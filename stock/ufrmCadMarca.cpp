/*
 * Sets up the brand register entirely through the settings passed to TfrmCadClassificacao: table,
 * columns, procedures and texts. It adds no behaviour of its own.
 */
#include "ufrmCadMarca.h"

// The designated initializers must follow the order in which the settings struct declares its
// fields, or the code does not compile. The base is constructed before edtNmMarca, so its edtNome
// pointer can be copied; both names then refer to one field.
TfrmCadMarca::TfrmCadMarca(QWidget* parent)
    : TfrmCadClassificacao({.objectName = QStringLiteral("frmCadMarca"),
                            .titulo = QStringLiteral("Cadastro de Marca"),
                            .tabela = QStringLiteral("tbgMarca"),
                            .chave = QStringLiteral("idMarca"),
                            .nome = QStringLiteral("nmMarca"),
                            .tamanhoNome = 100,
                            .edtNome = QStringLiteral("edtNmMarca"),
                            .rotulo = QStringLiteral("Marca"),
                            .spInsere = QStringLiteral("SPItbgMarca"),
                            .spAltera = QStringLiteral("SPUtbgMarca"),
                            .spExclui = QStringLiteral("SPDtbgMarca"),
                            .localiza = QStringLiteral("Marca"),
                            .nomeObrigatorio = QStringLiteral("Informe o nome da Marca!"),
                            .colunaTitulo = QStringLiteral("Marca"),
                            .colunaLargura = 250,
                            .colunaComoAlias = true},
                           parent),
      edtNmMarca(edtNome) {}
