// printer sink
