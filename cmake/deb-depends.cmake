# Read by cpack in the arm64 build (CPACK_PROJECT_CONFIG_FILE, set in GlobeInstall.cmake): the
# package's Depends from the libraries the built program needs, by scripts/deb-depends.sh, at
# packaging time, when the program is there.
execute_process(
  COMMAND sh ${CPACK_GLOBE_SOURCE_DIR}/scripts/deb-depends.sh ${CPACK_GLOBE_READELF}
          ${CPACK_GLOBE_PROGRAM} ${CPACK_GLOBE_SYSROOT}
  OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT depends)
  message(FATAL_ERROR "The arm64 package's Depends could not be computed")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
