#pragma once
// Records the exceptions that reach the library's application handler while
// it lives, by message.
#include <QStringList>
#include <exception>

#include "rtl/exceptions.h"
#include "ui/application.h"

struct Errors {
  QStringList seen;
  Errors() {
    ui::Application::instance().setOnException(
        [this](const std::exception_ptr& e) { seen << rtl::exceptionMessage(e); });
  }
  ~Errors() { ui::Application::instance().setOnException(nullptr); }
  Errors(const Errors&) = delete;
  Errors& operator=(const Errors&) = delete;
};
