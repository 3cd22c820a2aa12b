/*
 * Sets up the materials register by handing its table, columns, procedures and texts to
 * TfrmCadClassificacao, which does the work.
 */
#include "ufrmCadMaterial.h"

// No nomeObrigatorio or colunaComoAlias is given, so both keep the defaults of the settings
// struct. edtnmMaterial is a second pointer to the base's edtNome, which exists by then because
// the base is constructed first.
TfrmCadMaterial::TfrmCadMaterial(QWidget* parent)
    : TfrmCadClassificacao({.objectName = QStringLiteral("frmCadMaterial"),
                            .titulo = QStringLiteral("Cadastro de Materiais"),
                            .tabela = QStringLiteral("tbgMaterial"),
                            .chave = QStringLiteral("idMaterial"),
                            .nome = QStringLiteral("nmMaterial"),
                            .tamanhoNome = 100,
                            .edtNome = QStringLiteral("edtnmMaterial"),
                            .rotulo = QStringLiteral("Material"),
                            .spInsere = QStringLiteral("SPItbgMaterial"),
                            .spAltera = QStringLiteral("SPUtbgMaterial"),
                            .spExclui = QStringLiteral("SPDtbgMaterial"),
                            .localiza = QStringLiteral("Material"),
                            .colunaTitulo = QStringLiteral("Material"),
                            .colunaLargura = 200},
                           parent),
      edtnmMaterial(edtNome) {}
