object Form1: TForm1
  object M0: TMemo
    object M1: TMemo
      object M2: TMemo
        object M3: TMemo
          object M4: TMemo
            object M5: TMemo
              object M6: TMemo
                object M7: TMemo
                  object M8: TMemo
                    object M9: TMemo
                      object M10: TMemo
                        object M11: TMemo
                          object M12: TMemo
                            object M13: TMemo
                              object M14: TMemo
                                object M15: TMemo
                                  object M16: TMemo
                                    object M17: TMemo
                                      object M18: TMemo
                                        object M19: TMemo
                                          object M20: TMemo
                                            object M21: TMemo
                                              object M22: TMemo
                                                object M23: TMemo
                                                  object M24: TMemo
                                                    object M25: TMemo
                                                      object M26: TMemo
                                                        object M27: TMemo
                                                          object M28: TMemo
                                                            object M29: TMemo
                                                              object M30: TMemo
                                                              end
                                                            end
                                                          end
                                                        end
                                                      end
                                                    end
                                                  end
                                                end
                                              end
                                            end
                                          end
                                        end
                                      end
                                    end
                                  end
                                end
                              end
                            end
                          end
                        end
                      end
                    end
                  end
                end
              end
            end
          end
        end
      end
    end
  end
end
