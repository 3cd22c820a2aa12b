#pragma once
#include "core/ufrmSimples.h"

class QComboBox;
class QLabel;
class QPushButton;

// Confirms a supplier note before it is imported and picks its import type.
class TfrmVisualizaXML : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmVisualizaXML(QWidget* parent = nullptr);

    QLabel* lblNota;
    QLabel* lblEmissao;
    QLabel* lblValor;
    QLabel* lblEmitente;
    QLabel* lblDestinatario;
    QComboBox* cmbTipoImportacao; // 0 NORMAL, 1 PERSONALIZADA
    QPushButton* btnConfirmar;
};
