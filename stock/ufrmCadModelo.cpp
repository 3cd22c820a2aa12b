/*
 * Sets up the product model register by handing its table, columns, procedures and texts to
 * TfrmCadClassificacao, which does the work.
 */
#include "ufrmCadModelo.h"

// The name length here is 150. No nomeObrigatorio is given, so that setting keeps its default.
// edtNmModelo copies the base's edtNome pointer, which works because the base is constructed
// before the members.
TfrmCadModelo::TfrmCadModelo(QWidget* parent)
    : TfrmCadClassificacao({.objectName = QStringLiteral("frmCadModelo"),
                            .titulo = QStringLiteral("Cadastro de Modelo"),
                            .tabela = QStringLiteral("tbgModelo"),
                            .chave = QStringLiteral("idModelo"),
                            .nome = QStringLiteral("nmModelo"),
                            .tamanhoNome = 150,
                            .edtNome = QStringLiteral("edtNmModelo"),
                            .rotulo = QStringLiteral("Modelo"),
                            .spInsere = QStringLiteral("SPItbgModelo"),
                            .spAltera = QStringLiteral("SPUtbgModelo"),
                            .spExclui = QStringLiteral("SPDtbgModelo"),
                            .localiza = QStringLiteral("Modelo"),
                            .colunaTitulo = QStringLiteral("Modelo"),
                            .colunaLargura = 250,
                            .colunaComoAlias = true},
                           parent),
      edtNmModelo(edtNome) {}
