include(CMakePackageConfigHelpers)

# The folders are fixed: the library looks for the server in ../bin.
install(TARGETS zulapi EXPORT ZulAPI LIBRARY DESTINATION lib)
install(DIRECTORY include/zul DESTINATION include)
set_target_properties(zulserver PROPERTIES INSTALL_RPATH $ORIGIN/../lib)
install(TARGETS zulserver RUNTIME DESTINATION bin)
install(FILES $<TARGET_FILE_DIR:zulserver>/Server.Exe DESTINATION bin)

install(EXPORT ZulAPI NAMESPACE ZulAPI:: FILE ZulAPIConfig.cmake DESTINATION lib/cmake/ZulAPI)
write_basic_package_version_file(ZulAPIConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZulAPIConfigVersion.cmake DESTINATION lib/cmake/ZulAPI)

# Written while installing, when the prefix is known.
install(CODE "set(version ${PROJECT_VERSION})
              configure_file(\"${CMAKE_CURRENT_LIST_DIR}/zulapi.pc.in\" \"${PROJECT_BINARY_DIR}/zulapi.pc\" @ONLY)
              configure_file(\"${PROJECT_SOURCE_DIR}/programs/zulserver/zulserver.service.in\"
                             \"${PROJECT_BINARY_DIR}/zulserver.service\" @ONLY)")
install(FILES ${PROJECT_BINARY_DIR}/zulserver.service DESTINATION share/systemd/user)
install(FILES ${PROJECT_BINARY_DIR}/zulapi.pc DESTINATION lib/pkgconfig)
