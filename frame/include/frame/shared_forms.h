#pragma once
// Minimal stand-ins for the library's shared dialogs, so the start-up and the
// hand-over can create them. Each class is replaced by its full form by its
// owner (search dialogs, error dialog); keep the names and the globals.
#include <exception>

#include "frame/c_pesquisaglobal.h"  // TF_PesquisaGlobal, F_PesquisaGlobal
#include "frame/c_pesquisaglobal2.h"  // TF_PesquisaGlobal2, F_PesquisaGlobal2
#include "frame/c_pesquisaglobal5.h"  // TF_PesquisaGlobal5
#include "frame/c_pesquisaglobal5report.h"  // TF_PesquisaGlobal5Report, F_PesquisaGlobal5Report
#include "frame/u_erro.h"  // TF_Erro, F_Erro
#include "ui/form.h"

